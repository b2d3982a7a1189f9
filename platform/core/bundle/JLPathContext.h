#pragma once
// What page paths are mapped against: an app's information and folders. The engine's app
// (QLRCoreApp) is one; path mapping needs nothing else of it. A plain value; any thread.
#include <utility>

#include "platform/core/bundle/QLRCoreAppInfo.h"

class JLPathContext {
 public:
  explicit JLPathContext(QLRCoreAppInfo info) : info_(std::move(info)) {}
  virtual ~JLPathContext() = default;

  const QLRCoreAppInfo& appInfo() const { return info_; }

 private:
  const QLRCoreAppInfo info_;
};
