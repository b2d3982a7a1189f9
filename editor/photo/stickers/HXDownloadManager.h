#pragma once
// The sticker downloads' cache: one file per URL in the folder "HXDownloadManager" of the
// caches directory, made on first use. Files have no expiry and no size limit; they stay
// until hx_clearCached. The cache operations touch only files: any thread may call them.
// One shared manager serves the process.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct NSURL;

class HXDownloadManager {
 public:
  static std::shared_ptr<HXDownloadManager> shareHXDownloadManager();

  // Whether finished downloads go into the cache folder.
  bool cacheData() const { return cacheData_; }
  void setCacheData(bool cache) { cacheData_ = cache; }
  // Attempts a request may use: two, so one retry.
  uint64_t repeatCountWhenDownloadFailed() const { return repeatCountWhenDownloadFailed_; }
  void setRepeatCountWhenDownloadFailed(uint64_t count) { repeatCountWhenDownloadFailed_ = count; }

  // The cached file's bytes; an empty or unreadable file is deleted and answers nothing.
  std::optional<std::vector<uint8_t>> dataFromSandboxWithURL(const NSURL& url) const;
  // The cache file's name: the URL-safe Base64 of the URL's text ("-" and "_" for "+" and
  // "/", so no name makes a folder), or the SHA-256 hex of the URL when that passes the
  // file system's 255-byte limit. A function of the URL alone.
  static std::string sandboxNameWithURL(const NSURL& url);
  // Where the URL's file is kept.
  static std::string sandboxPathWithURL(const NSURL& url);
  // Deletes every file of the cache folder; a failed deletion is logged.
  static void hx_clearCached();
  // The cache folder, made (with its parents) when missing or not a folder.
  static std::string cacheFolder();

 private:
  bool cacheData_ = true;
  uint64_t repeatCountWhenDownloadFailed_ = 2;
};
