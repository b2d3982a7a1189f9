#pragma once
// The shared cookie store. Cookies keep the order in which they were first stored; a cookie
// with the name, domain and path of a stored one replaces it; expired cookies are never
// answered. Cookies that outlive the session are kept in the sandbox's Library/Cookies.
// Any thread.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSHTTPCookie.h"

class NSHTTPCookieStorage {
 public:
  static NSHTTPCookieStorage& sharedHTTPCookieStorage();

  void setCookies(const std::vector<NSHTTPCookie>& cookies);
  std::vector<NSHTTPCookie> cookies();
  std::vector<NSHTTPCookie> cookiesForURL(const NSURL& url);
  void deleteCookie(const NSHTTPCookie& cookie);
  // Deletes every session-only cookie.
  void removeSessionCookies();
  void removeAllCookies();

 private:
  void loadLocked();
  void saveLocked();
  void dropExpiredLocked();

  std::mutex mutex_;
  std::string loadedFrom_;              // guarded by mutex_: the sandbox the cookies belong to
  std::vector<NSHTTPCookie> cookies_;   // guarded by mutex_
};
