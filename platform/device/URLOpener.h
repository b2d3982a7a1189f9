#pragma once
// The outside apps: which URLs the system can open, the URLs the app opened, and the URLs
// outside apps open on the app. Tests and the host read what was opened. Any thread.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One place handed to the system maps app: where, its name, and whether it is the phone's
// own position.
struct OpenedMapItem {
  double latitude = 0;
  double longitude = 0;
  std::string name;
  bool isCurrentLocation = false;
};

// A hand-off to the system maps app: its places in order and the launch options by key.
struct OpenedMapItems {
  std::vector<OpenedMapItem> items;
  std::map<std::string, std::string> launchOptions;
};

class URLOpener {
 public:
  static URLOpener& shared();
  // http and https open by default; other schemes only when an app for them is installed.
  bool canOpenURL(const std::string& url) const;
  void setCanOpenScheme(const std::string& scheme, bool canOpen);
  void open(const std::string& url);
  std::vector<std::string> openedURLs() const;
  // The system maps app opened on places, as a URL opens another app.
  void openMapItems(OpenedMapItems items);
  std::vector<OpenedMapItems> openedMapItems() const;
  // Clears the schemes, the opened URLs and map items; the app opener stays.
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
  std::vector<OpenedMapItems> mapItems_; // guarded by mutex_
  AppOpener appOpener_;                  // guarded by mutex_
};
