#pragma once
// The cache feature: empties the app's caches (cookies, the shared URL cache, the caches
// folder) and measures the caches folder. Main thread; the measuring runs on a global queue.
#include <optional>
#include <string>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;

class ZPCache : public ZPPlugin {
 public:
  void clear(const ZPMethod& command);
  void calculate(const ZPMethod& command);
  // The sandbox's Library/Caches folder, worked out on first use.
  const std::string& getCacheFile();

 private:
  std::optional<std::string> cacheFileName_;
};

void registerZPCache(ClassTable& table);
