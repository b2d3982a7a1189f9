/*
 * Turns a level and a message into one text line and hands that same text to each sink. logLevel
 * feeds the core log, the system log and the debug console, while onMessage reaches the debug
 * console alone. The file sinks need the running app's log folder, so without an app logLevel
 * still writes to the system log and onMessage does nothing. logger() builds the core log once,
 * and clear() works on that same instance.
 */
#include "plugins/core/log/ZPLog.h"

#include <nlohmann/json.hpp>

#include "platform/core/log/KDLog.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/log/QLRLOG.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"

namespace {
// As "%@" shows a value: texts as they are, nil as "(null)", anything else as JSON.
std::string describe(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "(null)";
  // JSON would print true and false here; this keeps the 1 and 0 form, so level "b" with true
  // gives "[b] : 1".
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
  // throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

std::string ZPLog::logLine(const nlohmann::json& level, const nlohmann::json& message) {
  return "[" + describe(level) + "] : " + describe(message) + "\r\n";
}

std::string ZPLog::logFolder() const {
  auto app = appContext();
  return app ? app->appInfo().logPath : std::string();
}

std::shared_ptr<QLRLOG> ZPLog::logger() {
  if (logger_) return logger_;
  const std::string folder = logFolder();
  // Nothing is cached on this path, so a later call can still make the logger once an app is
  // there.
  if (folder.empty()) return nullptr;
  logger_ = std::make_shared<QLRLOG>();
  logger_->setLogPath(folder);
  logger_->setLogFile(folder + "/" + QLRLOG::fileNameWithDate());
  logger_->setLogType(QLRLOG::kLogTypeFile);
  logger_->clearOutDatelog();
  return logger_;
}

void ZPLog::logLevel(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string line = logLine(command.getArgumentAtIndex(0), command.getArgumentAtIndex(1));
  if (auto log = logger()) log->write(line);
  SystemLog::write(line);
  const std::string folder = logFolder();
  if (!folder.empty()) KDLog::sharedInstanceWithPath(folder)->logToKDDebugConsole(line);
}

void ZPLog::onMessage(const nlohmann::json& message) {
  const std::string folder = logFolder();
  if (folder.empty() || !message.is_object()) return;
  const std::string line =
      logLine(ZPPluginParamHelper::member(message, "l"), ZPPluginParamHelper::member(message, "m"));
  KDLog::sharedInstanceWithPath(folder)->logToKDDebugConsole(line);
}

void ZPLog::clear(const ZPMethod&) {
  if (auto log = logger()) log->clear();
}

void registerZPLog(ClassTable& table) {
  table.add<ZPLog>("ZPLog", "ZPPlugin")
      .method("logLevel:", &ZPLog::logLevel)
      .method("onMessage:", &ZPLog::onMessage)
      .method("clear:", &ZPLog::clear);
}
