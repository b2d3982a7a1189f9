/*
 * Holds the cookie list in memory and mirrors the cookies that have an expiry date to a JSON file
 * in the sandbox's library folder. An operation locks the mutex, then calls loadLocked, so a
 * change of sandbox swaps the list before it is read or changed. Changes end in saveLocked, which
 * rewrites the whole file, while reading drops expired cookies from memory without writing.
 */
#include "platform/foundation/NSHTTPCookieStorage.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSURL.h"

namespace {
std::string storePath() { return NSSandbox::library() + "/Cookies/Cookies.json"; }

bool sameIdentity(const NSHTTPCookie& a, const NSHTTPCookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}
}  // namespace

NSHTTPCookieStorage& NSHTTPCookieStorage::sharedHTTPCookieStorage() {
  static NSHTTPCookieStorage storage;
  return storage;
}

void NSHTTPCookieStorage::loadLocked() {
  const std::string path = storePath();
  // The path doubles as the load marker, so a sandbox's file is read once and a new path discards
  // the old list, session-only cookies included. A missing or unparsable file counts as loaded too
  // and leaves the list empty.
  if (loadedFrom_ == path) return;
  loadedFrom_ = path;
  cookies_.clear();
  auto bytes = readFileBytes(path);
  if (!bytes) return;
  // With exceptions turned off, malformed text gives a discarded value, which the array test below
  // turns away.
  auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!json.is_array()) return;
  for (const auto& c : json) {
    if (!c.is_object()) continue;
    NSHTTPCookie cookie;
    cookie.name = c.value("name", "");
    cookie.value = c.value("value", "");
    cookie.domain = c.value("domain", "");
    cookie.path = c.value("path", "/");
    cookie.secure = c.value("secure", false);
    cookie.httpOnly = c.value("httpOnly", false);
    if (c.contains("expires") && c["expires"].is_number()) cookie.expiresDate = c["expires"].get<double>();
    if (!cookie.name.empty() && cookie.expiresDate) cookies_.push_back(std::move(cookie));
  }
}

void NSHTTPCookieStorage::saveLocked() {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& c : cookies_) {
    if (c.isSessionOnly()) continue;
    out.push_back({{"name", c.name}, {"value", c.value}, {"domain", c.domain}, {"path", c.path},
                   {"secure", c.secure}, {"httpOnly", c.httpOnly}, {"expires", *c.expiresDate}});
  }
  // Writing to loadedFrom_ rather than a fresh storePath() returns the list to the sandbox it was
  // read from.
  writeFileAtomically(loadedFrom_, out.dump());
}

void NSHTTPCookieStorage::dropExpiredLocked() {
  const double now = Clock::timeIntervalSince1970();
  // A cookie expiring exactly now is dropped; one without a date stays.
  std::erase_if(cookies_, [now](const NSHTTPCookie& c) { return c.expiresDate && *c.expiresDate <= now; });
}

void NSHTTPCookieStorage::setCookies(const std::vector<NSHTTPCookie>& cookies) {
  std::lock_guard lock(mutex_);
  loadLocked();
  for (const auto& cookie : cookies) {
    auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const auto& c) { return sameIdentity(c, cookie); });
    // Assigning in place keeps the cookie's position in the list.
    if (it != cookies_.end()) *it = cookie;
    else cookies_.push_back(cookie);
  }
  // Sweeping after the merge lets an already expired cookie delete its stored namesake.
  dropExpiredLocked();
  saveLocked();
}

std::vector<NSHTTPCookie> NSHTTPCookieStorage::cookies() {
  std::lock_guard lock(mutex_);
  loadLocked();
  dropExpiredLocked();
  return cookies_;
}

std::vector<NSHTTPCookie> NSHTTPCookieStorage::cookiesForURL(const NSURL& url) {
  std::vector<NSHTTPCookie> out;
  // cookies() takes the lock itself, and std::mutex is not recursive, so none is taken here. It
  // returns a copy, so moving out of it leaves the store intact.
  for (auto& c : cookies())
    if (c.matches(url)) out.push_back(std::move(c));
  return out;
}

void NSHTTPCookieStorage::deleteCookie(const NSHTTPCookie& cookie) {
  std::lock_guard lock(mutex_);
  loadLocked();
  std::erase_if(cookies_, [&](const NSHTTPCookie& c) { return sameIdentity(c, cookie); });
  saveLocked();
}

void NSHTTPCookieStorage::removeSessionCookies() {
  std::lock_guard lock(mutex_);
  loadLocked();
  std::erase_if(cookies_, [](const NSHTTPCookie& c) { return c.isSessionOnly(); });
  saveLocked();
}

void NSHTTPCookieStorage::removeAllCookies() {
  std::lock_guard lock(mutex_);
  loadLocked();
  cookies_.clear();
  saveLocked();
}
