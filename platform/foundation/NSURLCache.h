#pragma once
// The shared URL cache: responses kept by URL in memory and in the sandbox's
// Library/Caches/URLCache. Any thread.
#include <map>
#include <mutex>
#include <optional>
#include <string>

class NSURLCache {
 public:
  static NSURLCache& sharedURLCache();
  void storeCachedResponse(const std::string& url, const std::string& body);
  std::optional<std::string> cachedResponseForURL(const std::string& url);
  void removeAllCachedResponses();
  size_t count();

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> responses_;  // guarded by mutex_
};
