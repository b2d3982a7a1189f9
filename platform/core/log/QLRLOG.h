#pragma once
// The core's logger: appends log text to a dated file ("yyyyMMdd.log", UTC) in an app's log
// folder and removes dated files older than kKeepDays. Any thread may call; writes and
// clears run one at a time, in call order, on the logger's own serial queue. Owned by
// whoever made it; queued work does not need the logger to stay alive.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/NSObject.h"

class DispatchQueue;

class QLRLOG : public NSObject {
 public:
  static constexpr int64_t kLogTypeNone = 0;
  static constexpr int64_t kLogTypeFile = 1;
  static constexpr int kKeepDays = 7;

  QLRLOG();
  // The engine's logger.
  static QLRLOG& shared();

  // Today's file name on the clock: "20261215.log".
  static std::string fileNameWithDate();

  std::string logPath() const;
  void setLogPath(std::string path);
  std::string logFile() const;
  void setLogFile(std::string path);
  int64_t logType() const;
  void setLogType(int64_t type);

  // Removes the dated files in logPath older than kKeepDays days; other files stay.
  void clearOutDatelog();
  // Appends `text` to logFile (when the log type is file).
  void write(const std::string& text);
  // A developer line: to the system log, and to logFile like write.
  void debug(const std::string& text);
  // Empties logFile.
  void clear();

 private:
  const std::shared_ptr<DispatchQueue> queue_;
  mutable std::mutex mutex_;
  std::string logPath_;            // guarded by mutex_
  std::string logFile_;            // guarded by mutex_
  int64_t logType_ = kLogTypeNone; // guarded by mutex_
};
