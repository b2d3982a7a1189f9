#pragma once
// The process-wide writer of the debug-console log: a chain of files "kd.log", "kd0.log",
// "kd1.log"... in one folder. Once a file holds 10240 bytes of lines it ends with a link
// record (FF FF FF FF, the next file's name, FF FF FF FF); when the app resigns active the
// chain is closed back to "kd.log". The user default "kKDLogCurrentFileNameKey" names the
// file being written. Lines and the closing run in order on the log's own serial queue, so
// they never overlap. Any thread may call; the one instance lives for the process.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/NSObject.h"

inline constexpr const char* kKDLogCurrentFileNameKey = "kKDLogCurrentFileNameKey";

class KDLog : public NSObject {
 public:
  static constexpr uint64_t kFileFullBytes = 10240;

  // The writer, made on the first call with `path` as its folder; later paths are ignored.
  static std::shared_ptr<KDLog> sharedInstanceWithPath(const std::string& path);

  const std::string& logRootPath() const { return logRootPath_; }
  // Queues the writing of one line (already formatted, with its line end).
  void logToKDDebugConsole(const std::string& line);
  // Queues the closing of the chain back to "kd.log".
  void appWillResignActiveNotification();

  // ---- background queue only ----
  // Stores `fileName` under the key, makes the file empty in logRootPath, answers its path.
  std::string genLogFile(const std::string& fileName);

  explicit KDLog(std::string logRootPath);
  ~KDLog() override;

  // Drops the instance (after its queued work), so a test starts a new process's writer.
  static void TEST_reset();

 private:
  void writeLine(const std::string& line);
  void closeChain();
  bool openCurrent();
  void closeCurrent();

  // set in the constructor
  const std::string logRootPath_;
  // background queue only
  std::string currentLogFilePath_;
  int currentLogFileHanle_ = -1;
  uint64_t writeByteLength_ = 0;
  uint64_t logFileIndex_ = 0;
};
