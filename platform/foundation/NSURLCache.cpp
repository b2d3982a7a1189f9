/*
 * Keeps response bodies by URL in a map and writes each one to a file named by the URL's hash.
 * Lookups and the count answer from the map. One mutex covers map and files, so a store and a
 * clear cannot interleave.
 */
#include "platform/foundation/NSURLCache.h"

#include <filesystem>
#include <functional>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"

namespace {
std::string folder() { return NSSandbox::caches() + "/URLCache"; }
std::string fileFor(const std::string& url) { return folder() + "/" + std::to_string(std::hash<std::string>{}(url)); }
}  // namespace

NSURLCache& NSURLCache::sharedURLCache() {
  static NSURLCache cache;
  return cache;
}

void NSURLCache::storeCachedResponse(const std::string& url, const std::string& body) {
  std::lock_guard lock(mutex_);
  responses_[url] = body;
  writeFileAtomically(fileFor(url), body);
}

std::optional<std::string> NSURLCache::cachedResponseForURL(const std::string& url) {
  std::lock_guard lock(mutex_);
  auto it = responses_.find(url);
  if (it == responses_.end()) return std::nullopt;
  return it->second;
}

void NSURLCache::removeAllCachedResponses() {
  std::lock_guard lock(mutex_);
  responses_.clear();
  // With an error code, a failed removal does not throw.
  std::error_code ec;
  std::filesystem::remove_all(folder(), ec);
}

size_t NSURLCache::count() {
  std::lock_guard lock(mutex_);
  return responses_.size();
}
