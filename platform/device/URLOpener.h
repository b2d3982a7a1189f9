#pragma once
// The outside apps: which URLs the system can open, the URLs the app opened, and the URLs
// outside apps open on the app. Tests and the host read what was opened. Any thread.
#include <functional>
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
  // Clears the schemes and the opened URLs; the app opener stays.
  void reset();

  // Another app opens a URL on this app: a callback URL, or a universal link. The UI layer
  // installs the opener, which hands it to the app as the system does.
  using AppOpener = std::function<void(const std::string& url, bool universalLink)>;
  void setAppOpener(AppOpener opener);
  void openOnApp(const std::string& url, bool universalLink);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, bool> schemes_;  // guarded by mutex_
  std::vector<std::string> opened_;      // guarded by mutex_
  AppOpener appOpener_;                  // guarded by mutex_
};
