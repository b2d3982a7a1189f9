/*
 * Keeps a table of scheme answers and a list of opened URLs, and passes incoming URLs to the
 * installed opener. One mutex guards all three; opening a URL only records it, whatever canOpenURL
 * says.
 */
#include "platform/device/URLOpener.h"

#include <algorithm>
#include <cctype>

namespace {
std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}
}  // namespace

URLOpener& URLOpener::shared() {
  static URLOpener opener;
  return opener;
}

bool URLOpener::canOpenURL(const std::string& url) const {
  const std::string scheme = schemeOf(url);
  std::lock_guard lock(mutex_);
  // A set answer wins over the defaults, so even https can be turned off.
  if (auto it = schemes_.find(scheme); it != schemes_.end()) return it->second;
  // The browser and the system settings are on every phone.
  return scheme == "http" || scheme == "https" || scheme == "app-settings";
}

void URLOpener::setCanOpenScheme(const std::string& scheme, bool canOpen) {
  std::lock_guard lock(mutex_);
  // The added colon lets a bare name go through the same lower-casing as a URL's scheme.
  schemes_[schemeOf(scheme + ":")] = canOpen;
}

void URLOpener::open(const std::string& url) {
  std::lock_guard lock(mutex_);
  opened_.push_back(url);
}

std::vector<std::string> URLOpener::openedURLs() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

void URLOpener::reset() {
  std::lock_guard lock(mutex_);
  schemes_.clear();
  opened_.clear();
}

void URLOpener::setAppOpener(AppOpener opener) {
  std::lock_guard lock(mutex_);
  appOpener_ = std::move(opener);
}

void URLOpener::openOnApp(const std::string& url, bool universalLink) {
  AppOpener opener;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the opener runs outside the lock and may call back into this class.
    opener = appOpener_;
  }
  if (opener) opener(url, universalLink);
}
