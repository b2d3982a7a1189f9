#pragma once
// The log feature: a page's log lines "[level] : message\r\n" go to the core's dated log,
// the system log and the debug-console log (KDLog). Actions run on the main thread; the
// writing itself is queued. The core logger is made on first use and lives with the plugin.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
class QLRLOG;

class ZPLog : public ZPPlugin {
 public:
  // [0] level, [1] message. No answer.
  void logLevel(const ZPMethod& command);
  // {"l": level, "m": message}: to the debug-console log only. No answer.
  void onMessage(const nlohmann::json& message);
  // Empties the core's log. No answer.
  void clear(const ZPMethod& command);

  // The core logger of the running app's log folder, made (and its old files removed) on
  // first use; null when no app runs.
  std::shared_ptr<QLRLOG> logger();

  // "[%@] : %@\r\n" with the level and the message.
  static std::string logLine(const nlohmann::json& level, const nlohmann::json& message);

 private:
  std::string logFolder() const;

  std::shared_ptr<QLRLOG> logger_;
};

void registerZPLog(ClassTable& table);
