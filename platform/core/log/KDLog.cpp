/*
 * Turns queued lines into appends on one open descriptor, whose value is also the state: -1 means
 * no file is open, and the next line then starts a new pass by emptying "kd.log". The public
 * logging call and the notification handler only queue jobs, so the path, count and index change
 * in one job at a time and need no lock. The instance mutex guards just the making and dropping of
 * the shared instance.
 */
#include "platform/core/log/KDLog.h"

#include <cerrno>
#include <filesystem>
#include <regex>

#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIApplication.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kFirstFile = "kd.log";
constexpr const char* kDroppedPrefix = "[ERROR] : Error: [JS Framework] Using invalid instance id";
const std::string kMarker("\xFF\xFF\xFF\xFF", 4);

std::mutex instanceMutex;
std::shared_ptr<KDLog>& instanceSlot() {
  static std::shared_ptr<KDLog> instance;
  return instance;
}

// The writer's serial queue: lines and chain closings run one at a time, in order.
std::shared_ptr<DispatchQueue> writerQueue() {
  static auto queue = DispatchQueue::serial("core.kdlog");
  return queue;
}

// Goes on after a short write from the first byte not yet written, and repeats a call that a
// signal interrupted. Other failures drop the rest, so a full disk loses log text instead of
// looping for good.
void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}
}  // namespace

KDLog::KDLog(std::string logRootPath) : logRootPath_(std::move(logRootPath)) {}

KDLog::~KDLog() {
  NSNotificationCenter::defaultCenter().removeObserver(this);
  closeCurrent();
}

std::shared_ptr<KDLog> KDLog::sharedInstanceWithPath(const std::string& path) {
  std::lock_guard lock(instanceMutex);
  auto& slot = instanceSlot();
  if (!slot) {
    slot = std::make_shared<KDLog>(path);
    // The observer holds a weak reference, so the notification center does not keep the writer
    // alive once its owners drop it.
    NSNotificationCenter::defaultCenter().addObserver(
        slot.get(), UIApplicationWillResignActiveNotification,
        [weak = slot->weakAs<KDLog>()](const NSNotification&) {
          if (auto self = weak.lock()) self->appWillResignActiveNotification();
        });
  }
  return slot;
}

void KDLog::TEST_reset() {
  std::lock_guard lock(instanceMutex);
  instanceSlot().reset();
}

void KDLog::logToKDDebugConsole(const std::string& line) {
  writerQueue()->async([self = selfAs<KDLog>(), line] { self->writeLine(line); });
}

void KDLog::appWillResignActiveNotification() {
  writerQueue()->async([self = selfAs<KDLog>()] { self->closeChain(); });
}

std::string KDLog::genLogFile(const std::string& fileName) {
  NSUserDefaults::standardUserDefaults().setObject(kKDLogCurrentFileNameKey, fileName);
  std::error_code ec;
  fs::create_directories(logRootPath_, ec);
  const std::string path = logRootPath_ + "/" + fileName;
  fs::remove(path, ec);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  return path;
}

bool KDLog::openCurrent() {
  // Without O_CREAT the file must exist already, and the old descriptor must be closed first,
  // since its number is overwritten here.
  currentLogFileHanle_ = ::open(currentLogFilePath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  return currentLogFileHanle_ >= 0;
}

void KDLog::closeCurrent() {
  if (currentLogFileHanle_ >= 0) ::close(currentLogFileHanle_);
  currentLogFileHanle_ = -1;
}

void KDLog::writeLine(const std::string& line) {
  if (line.rfind(kDroppedPrefix, 0) == 0) return;
  std::error_code ec;
  if (currentLogFileHanle_ < 0) {
    currentLogFilePath_ = genLogFile(kFirstFile);
    // A new pass starts with an empty "kd.log": count its own bytes, so it fills like any
    // other file instead of linking on at once with what the last file held.
    writeByteLength_ = 0;
    if (!openCurrent()) return;
  } else if (!fs::exists(currentLogFilePath_, ec)) {
    // On POSIX systems a deleted file lives on behind its open descriptor, and further lines would
    // vanish with it. The file is made again under the same name, so the stored key stays right.
    closeCurrent();
    writeByteLength_ = 0;
    int fd = ::open(currentLogFilePath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    if (!openCurrent()) return;
  }
  // The count is checked before the line is added, so a line is not split and a file may run past
  // the limit: at 10239 bytes it still takes a whole line, at 10240 the line goes to the next
  // file.
  if (writeByteLength_ >= kFileFullBytes) {
    writeAll(currentLogFileHanle_, kMarker);
    const std::string name = "kd" + std::to_string(logFileIndex_) + ".log";
    ++logFileIndex_;
    const std::string path = genLogFile(name);
    // The descriptor still belongs to the full file here, so this completes its link record;
    // closing it earlier would lose the link.
    writeAll(currentLogFileHanle_, name + kMarker);
    closeCurrent();
    currentLogFilePath_ = path;
    writeByteLength_ = 0;
    if (!openCurrent()) return;
  }
  writeByteLength_ += line.size();
  writeAll(currentLogFileHanle_, line);
}

void KDLog::closeChain() {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  auto name = defaults.stringForKey(kKDLogCurrentFileNameKey);
  // While "kd.log" is current there is nothing to link back, and its descriptor stays open for
  // further lines.
  if (!name || *name == kFirstFile) return;
  // Only a chain file's own name may be opened: the key is outside data on the next start.
  static const std::regex chainName("kd[0-9]+\\.log");
  if (!std::regex_match(*name, chainName)) return;
  // The descriptor left at -1 makes the next line empty "kd.log" and start a new pass. The index
  // is kept, so a chain closed at "kd0.log" later goes on to "kd1.log".
  closeCurrent();
  currentLogFilePath_.clear();
  const std::string path = logRootPath_ + "/" + *name;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd >= 0) {
    writeAll(fd, kMarker + kFirstFile + kMarker);
    ::close(fd);
  }
  defaults.setObject(kKDLogCurrentFileNameKey, kFirstFile);
}
