/*
 * Holds the log in one deque behind one mutex, adding at the back and dropping from the front, so
 * lines() copies it out oldest first.
 */
#include "platform/foundation/SystemLog.h"

#include <deque>
#include <mutex>

namespace {
constexpr size_t kKeptLines = 10000;
std::mutex logMutex;
std::deque<std::string>& logLines() {
  static std::deque<std::string> lines;
  return lines;
}
}  // namespace

void SystemLog::write(std::string line) {
  std::lock_guard lock(logMutex);
  auto& lines = logLines();
  lines.push_back(std::move(line));
  // Each write adds one line, so one pop restores the limit.
  if (lines.size() > kKeptLines) lines.pop_front();
}

std::vector<std::string> SystemLog::lines() {
  std::lock_guard lock(logMutex);
  return {logLines().begin(), logLines().end()};
}

void SystemLog::clear() {
  std::lock_guard lock(logMutex);
  logLines().clear();
}
