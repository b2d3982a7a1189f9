/*
 * Keeps the home path behind a mutex and builds the other folders from it on each call, so they
 * follow a new home at once.
 */
#include "platform/foundation/NSSandbox.h"

#include <filesystem>
#include <mutex>

namespace {
std::mutex homeMutex;
std::string& homePath() {
  // Until setHome() is called, home is a folder under the system's temporary directory.
  static std::string path = std::filesystem::temp_directory_path() / "vexo-sandbox";
  return path;
}
}  // namespace

void NSSandbox::setHome(const std::string& home) {
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(home, ec).lexically_normal().string();
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  {
    // The lock ends with this block because documents() and the others call home(), which takes
    // the same mutex.
    std::lock_guard lock(homeMutex);
    homePath() = absolute;
  }
  // Errors go into `ec`, so a folder that can't be created raises no exception.
  for (const auto& dir : {documents(), library(), caches(), tmp()}) std::filesystem::create_directories(dir, ec);
}

std::string NSSandbox::home() {
  std::lock_guard lock(homeMutex);
  return homePath();
}

std::string NSSandbox::documents() { return home() + "/Documents"; }
std::string NSSandbox::library() { return home() + "/Library"; }
std::string NSSandbox::caches() { return home() + "/Library/Caches"; }
std::string NSSandbox::tmp() { return home() + "/tmp"; }

std::string NSHomeDirectory() { return NSSandbox::home(); }
std::string NSTemporaryDirectory() { return NSSandbox::tmp() + "/"; }
