#pragma once
// Downloads the files that sticker contents name, at most five at a time, one download per
// URL however many requesters wait for it, with one retry; keeps every file in the folder
// "HXDownloadManager" of the caches directory (no expiry, no size limit, until
// hx_clearCached) and answers later requests from there at once. Requests, their handlers
// and the session's delegate calls are the main thread's; the cache operations touch only
// files, so any thread may call them. One shared manager serves the process.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/stickers/HXDownloadInfo.h"
#include "platform/foundation/NSURLSession.h"

class NSOperationQueue;

class HXDownloadManager : public NSURLSessionDownloadDelegate, public std::enable_shared_from_this<HXDownloadManager> {
 public:
  using GetCompletion = std::function<void(std::optional<std::vector<uint8_t>> data, std::optional<NSError> error,
                                           const NSURL& url)>;

  static std::shared_ptr<HXDownloadManager> shareHXDownloadManager();
  HXDownloadManager();

  // Whether finished downloads go into the cache folder.
  bool cacheData() const { return cacheData_; }
  void setCacheData(bool cache) { cacheData_ = cache; }
  // Attempts a request may use: two, so one retry.
  uint64_t repeatCountWhenDownloadFailed() const { return repeatCountWhenDownloadFailed_; }
  void setRepeatCountWhenDownloadFailed(uint64_t count) { repeatCountWhenDownloadFailed_ = count; }
  // Downloads at once; 5.
  int64_t maxConcurrentOperationCount() const;
  void setMaxConcurrentOperationCount(int64_t count);

  // Requests the URL's file. A cached file answers at once, on this thread: progress (n, n,
  // URL), then the data. Otherwise the request joins the URL's running download, or starts
  // one. A status outside 2xx and an unreadable body count as failures: retried, never cached.
  void hx_downloadURL(const NSURL& url, HXDownloadInfo::Progress progress, HXDownloadInfo::Complete completion);
  void hx_downloadInfo(const std::shared_ptr<HXDownloadInfo>& info, HXDownloadInfo::Progress progress,
                       HXDownloadInfo::Complete completion);
  // A plain GET, answered on the main queue: no cache, no retry, no sharing.
  void hx_requestGetURL(const NSURL& url, GetCompletion completion);
  // Withdraws a request: its handlers are never called. The download goes on for the others
  // and still fills the cache.
  void hx_downloadCancelInfo(const std::shared_ptr<HXDownloadInfo>& info);
  // Silences every request of the URL and cancels its download.
  void hx_cancelWithURL(const NSURL& url);
  // Cancels every download; their requests are silenced.
  void hx_cancel();

  // The cached file's bytes; an empty or unreadable file is deleted and answers nothing.
  std::optional<std::vector<uint8_t>> dataFromSandboxWithURL(const NSURL& url) const;
  // Deletes the URL's cached file (one that proved to be no picture, say), so that the
  // next request downloads again.
  void removeDataFromSandboxWithURL(const NSURL& url) const;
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

  // The session's delegate calls (main queue).
  using NSURLSessionDownloadDelegate::URLSession;
  std::optional<Done> URLSession(NSURLSession& session, NSURLSessionDownloadTask& downloadTask, int64_t didWriteData,
                                 int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) override;
  void URLSession(NSURLSession& session, NSURLSessionDownloadTask& downloadTask,
                  const NSURL& didFinishDownloadingToURL) override;
  std::optional<Done> URLSession(NSURLSession& session, NSURLSessionTask& task,
                                 const std::optional<NSError>& didCompleteWithError) override;

 private:
  using Requests = std::vector<std::shared_ptr<HXDownloadInfo>>;
  // Answers the URL's requests from the cache, or starts the download for `info`.
  void downloadInfo(const std::shared_ptr<HXDownloadInfo>& info);
  // Keeps the requests with attempts left and fails the others; true when it started again.
  bool redownloadURL(const NSURL& url, const NSError& error);
  // The end of a download that failed (or was cancelled): retry, or tell every requester.
  void failed(NSURLSessionTask& task, const NSError& error);
  // Takes the URL's requests out of the dictionary.
  Requests takeRequests(const std::string& url);
  static void clear(HXDownloadInfo& info);
  const std::shared_ptr<NSURLSession>& session();

  bool cacheData_ = true;
  uint64_t repeatCountWhenDownloadFailed_ = 2;
  // main thread only
  std::shared_ptr<NSURLSession> session_;  // made on first use: it holds the manager weakly
  std::map<std::string, Requests> downloadDictionary_;  // by the URL's absolute string
  const std::shared_ptr<NSOperationQueue> queue_;
};
