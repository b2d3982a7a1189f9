#pragma once
// The outside apps: which URLs the system can open, and the URLs the app opened. Tests and
// the host read what was opened. Any thread.
#include <map>
#include <mutex>
#include <string>
#include <vector>

class URLOpener {
 public:
  static URLOpener& shared();
  // http and https open by default; other schemes only when an app for them is installed.
  bool canOpenURL(const std::string& url) const;
  void setCanOpenScheme(const std::string& scheme, bool canOpen);
  void open(const std::string& url);
  std::vector<std::string> openedURLs() const;
  void reset();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, bool> schemes_;  // guarded by mutex_
  std::vector<std::string> opened_;      // guarded by mutex_
};
