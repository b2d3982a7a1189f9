/*
 * Checks the settings on the caller's thread, then queues file work that carries its own copies of
 * the path and text. A later change of file or type therefore does not redirect work already
 * queued, and the jobs do not touch the logger itself. The mutex covers single reads and writes of
 * the settings and is not held during file work.
 */
#include "platform/core/log/QLRLOG.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemLog.h"

namespace fs = std::filesystem;

namespace {
// Rounding down before the cast keeps times before 1970 on their own day: -0.5 becomes -1, which
// is 19691231, where a plain cast would give 19700101.
std::string dayName(double secondsSince1970) {
  std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y%m%d", &tm);
  return buffer;
}
}  // namespace

QLRLOG::QLRLOG() : queue_(DispatchQueue::serial("core.log")) {}

QLRLOG& QLRLOG::shared() {
  static QLRLOG logger;
  return logger;
}

void QLRLOG::debug(const std::string& text) {
  SystemLog::write(text);
  // The line end is added for the file only, and the system log gets the text whatever the log
  // type is.
  write(text + "\n");
}

std::string QLRLOG::fileNameWithDate() { return dayName(Clock::timeIntervalSince1970()) + ".log"; }

std::string QLRLOG::logPath() const {
  std::lock_guard lock(mutex_);
  return logPath_;
}
void QLRLOG::setLogPath(std::string path) {
  std::lock_guard lock(mutex_);
  logPath_ = std::move(path);
}
std::string QLRLOG::logFile() const {
  std::lock_guard lock(mutex_);
  return logFile_;
}
void QLRLOG::setLogFile(std::string path) {
  std::lock_guard lock(mutex_);
  logFile_ = std::move(path);
}
int64_t QLRLOG::logType() const {
  std::lock_guard lock(mutex_);
  return logType_;
}
void QLRLOG::setLogType(int64_t type) {
  std::lock_guard lock(mutex_);
  logType_ = type;
}

void QLRLOG::clearOutDatelog() {
  const std::string folder = logPath();
  // Names compare as dates: "yyyyMMdd" sorts by day.
  const std::string oldest = dayName(Clock::timeIntervalSince1970() - kKeepDays * 86400.0);
  queue_->async([folder, oldest] {
    static const std::regex dated("[0-9]{8}\\.log");
    std::error_code ec;
    // A folder that cannot be opened sets the error code, so the loop ends before its first pass.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (std::regex_match(name, dated) && name.substr(0, 8) < oldest && it->is_regular_file(ec))
        fs::remove(it->path(), ec);
    }
  });
}

void QLRLOG::write(const std::string& text) {
  if (logType() != kLogTypeFile) return;
  const std::string file = logFile();
  if (file.empty()) return;
  queue_->async([file, text] {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    // The file is opened for each write, so one removed in between is simply made again.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  });
}

void QLRLOG::clear() {
  const std::string file = logFile();
  if (file.empty()) return;
  queue_->async([file] {
    std::error_code ec;
    // The check keeps clearing from creating an empty file where there was none.
    if (fs::exists(file, ec)) std::ofstream(file, std::ios::binary | std::ios::trunc);
  });
}
