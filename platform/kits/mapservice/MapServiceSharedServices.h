#pragma once
// The map service kit's shared configuration: the app's API key, which every service of the
// kit needs, and whether the kit talks HTTPS (off until the app turns it on). Any thread.
#include <mutex>
#include <string>

class MapServiceSharedServices {
 public:
  static MapServiceSharedServices& sharedServices();

  std::string apiKey() const;
  void setApiKey(std::string key);
  bool enableHTTPS() const;
  void setEnableHTTPS(bool on);

  // As the process starts: no key, HTTPS off.
  void reset();

 private:
  mutable std::mutex mutex_;
  std::string apiKey_;   // guarded by mutex_
  bool https_ = false;   // guarded by mutex_
};
