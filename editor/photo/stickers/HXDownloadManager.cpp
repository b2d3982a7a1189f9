/*
 * Serves sticker files from a disk cache and, on a miss, from one queued download that the
 * requests for the same URL share. A request is filed under its URL's text; the first one there
 * looks in the cache and starts an operation if nothing is found, and later ones wait in the same
 * list. The session reports back on the main queue, where a finished body is checked, read, moved
 * into the cache and handed to the waiting list. Failures pass through a per-request attempt count
 * that either starts the download again or delivers the error. The dictionary has no lock, so
 * requests must be made on the main thread too.
 */
#include "editor/photo/stickers/HXDownloadManager.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "editor/photo/stickers/HXURLSessionOperation.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSOperationQueue.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/ResourceLimits.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr size_t kMaximumFileNameBytes = 255;
constexpr int64_t kMaximumDownloads = 5;
constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
// Stands for any status outside 2xx; the status itself survives only in the error's message.
constexpr int64_t kBadServerResponse = -1011;

// Two digits per byte with leading zeros kept (10 becomes "0a"), so the result is always 64
// characters and fits any name limit here. The buffer's third char is snprintf's terminator.
std::string sha256Hex(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string hex;
  char pair[3];
  for (unsigned char byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}
}  // namespace

HXDownloadManager::HXDownloadManager() : queue_(NSOperationQueue::make()) {
  queue_->setMaxConcurrentOperationCount(kMaximumDownloads);
}

// The static is initialised once, even under concurrent first calls. The manager has to live in a
// shared_ptr, because session() and the delegate calls use weak_from_this and shared_from_this.
std::shared_ptr<HXDownloadManager> HXDownloadManager::shareHXDownloadManager() {
  static const auto manager = [] {
    cacheFolder();
    return std::make_shared<HXDownloadManager>();
  }();
  return manager;
}

// Checked again on each call, so a folder deleted while the process runs, or a changed sandbox
// home, is picked up by the next path that is built.
std::string HXDownloadManager::cacheFolder() {
  const std::string folder = NSSandbox::caches() + "/HXDownloadManager";
  auto& files = NSFileManager::defaultManager();
  bool isFolder = false;
  if (!files.fileExistsAtPath(folder, &isFolder) || !isFolder) files.createDirectoryAtPath(folder, true);
  return folder;
}

std::string HXDownloadManager::sandboxNameWithURL(const NSURL& url) {
  const std::string& text = url.absoluteString;
  // Base64 makes 4 characters of 3 bytes: a URL of 189 bytes gives 252 and keeps this name, one of
  // 190 gives 256 and takes the hash instead.
  std::string name = NSStringEncoding::base64EncodedString(std::vector<uint8_t>(text.begin(), text.end()));
  std::replace(name.begin(), name.end(), '+', '-');
  std::replace(name.begin(), name.end(), '/', '_');
  return name.size() <= kMaximumFileNameBytes ? name : sha256Hex(text);
}

std::string HXDownloadManager::sandboxPathWithURL(const NSURL& url) {
  return cacheFolder() + "/" + sandboxNameWithURL(url);
}

void HXDownloadManager::removeDataFromSandboxWithURL(const NSURL& url) const {
  const std::string path = sandboxPathWithURL(url);
  auto& files = NSFileManager::defaultManager();
  if (files.fileExistsAtPath(path)) files.removeItemAtPath(path);
}

// An empty file counts as a miss, in step with the finish handler, which does not cache empty
// bodies. For a file that is simply absent the removal finds nothing to do.
std::optional<std::vector<uint8_t>> HXDownloadManager::dataFromSandboxWithURL(const NSURL& url) const {
  const std::string path = sandboxPathWithURL(url);
  auto data = readFileBytes(path);
  if (data && !data->empty()) return data;
  removeDataFromSandboxWithURL(url);
  return std::nullopt;
}

void HXDownloadManager::hx_clearCached() {
  const std::string folder = cacheFolder();
  auto& files = NSFileManager::defaultManager();
  auto names = files.contentsOfDirectoryAtPath(folder);
  if (!names) return;
  for (const auto& name : names.value())
    if (files.removeItemAtPath(folder + "/" + name)) SystemLog::write("removeItemAtPath Failed!");
}

int64_t HXDownloadManager::maxConcurrentOperationCount() const { return queue_->maxConcurrentOperationCount(); }

void HXDownloadManager::setMaxConcurrentOperationCount(int64_t count) { queue_->setMaxConcurrentOperationCount(count); }

// Made here and not in the constructor because weak_from_this is still empty while the object is
// being constructed. The main queue as delegate queue is what lets the callbacks use the
// dictionary without a lock.
const std::shared_ptr<NSURLSession>& HXDownloadManager::session() {
  if (!session_) {
    auto configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
    // A sticker is read into memory whole: bound what a server may send.
    configuration.maximumBodyLength = ResourceLimits::current().mediaSourceBytes;
    session_ = NSURLSession::sessionWithConfiguration(configuration, weak_from_this(), NSOperationQueue::mainQueue());
  }
  return session_;
}

// Also releases whatever the handlers captured, even if a view still holds the info.
void HXDownloadManager::clear(HXDownloadInfo& info) {
  info.progress = nullptr;
  info.complete = nullptr;
}

// The entry is gone before the caller runs any handler, so a handler may request or cancel the
// same URL without disturbing the caller's loop. An unknown URL gives an empty list.
HXDownloadManager::Requests HXDownloadManager::takeRequests(const std::string& url) {
  Requests requests;
  if (auto it = downloadDictionary_.find(url); it != downloadDictionary_.end()) {
    requests = std::move(it->second);
    downloadDictionary_.erase(it);
  }
  return requests;
}

void HXDownloadManager::hx_downloadURL(const NSURL& url, HXDownloadInfo::Progress progress,
                                       HXDownloadInfo::Complete completion) {
  hx_downloadInfo(HXDownloadInfo::hx_downloadInfoWithURL(url), std::move(progress), std::move(completion));
}

void HXDownloadManager::hx_downloadInfo(const std::shared_ptr<HXDownloadInfo>& info, HXDownloadInfo::Progress progress,
                                        HXDownloadInfo::Complete completion) {
  if (!info) return;
  info->progress = std::move(progress);
  info->complete = std::move(completion);
  // A reference into the map: a cache hit in downloadInfo erases this entry, so nothing may use it
  // after that call.
  auto& requests = downloadDictionary_[info->downloadURL.absoluteString];
  requests.push_back(info);
  if (requests.size() == 1) downloadInfo(info);  // the first: nobody downloads it yet
}

void HXDownloadManager::downloadInfo(const std::shared_ptr<HXDownloadInfo>& info) {
  const NSURL url = info->downloadURL;
  if (auto data = dataFromSandboxWithURL(url)) {
    // Taken out first, so a handler that asks again starts afresh.
    const auto length = static_cast<int64_t>(data->size());
    // Answers the whole list and not just `info`, since a retry can arrive here with several
    // requests waiting.
    for (const auto& request : takeRequests(url.absoluteString)) {
      // Both handlers are moved to locals and the request cleared before either runs. A moved-from
      // std::function has an unspecified value, so clear makes it definitely null.
      auto progress = std::move(request->progress);
      auto complete = std::move(request->complete);
      clear(*request);
      if (progress) progress(length, length, url);
      if (complete) complete(data, std::nullopt, url);
    }
    return;
  }
  auto operation = HXURLSessionOperation::initWithDownloadSession(session(), url);
  // Held weakly, so the info does not prolong the operation's life; hx_cancelWithURL reaches the
  // download through it.
  info->operation = operation;
  queue_->addOperation(operation);
}

// The response is dropped, so the caller cannot see the status: a 404 page arrives as ordinary
// data without an error.
void HXDownloadManager::hx_requestGetURL(const NSURL& url, GetCompletion completion) {
  queue_->addOperation(HXURLSessionOperation::initWithDataSession(
      session(), url,
      [url, completion = std::move(completion)](std::optional<std::vector<uint8_t>> data,
                                                std::optional<NSHTTPURLResponse>, std::optional<NSError> error) {
        if (completion) completion(std::move(data), std::move(error), url);
      }));
}

// Matches by pointer, so other requests for the URL stay. Once the last one leaves, the entry goes
// too: a success still reaches the cache, but a failure finds no entry and is not retried.
void HXDownloadManager::hx_downloadCancelInfo(const std::shared_ptr<HXDownloadInfo>& info) {
  if (!info) return;
  clear(*info);
  auto it = downloadDictionary_.find(info->downloadURL.absoluteString);
  if (it == downloadDictionary_.end()) return;
  auto& requests = it->second;
  requests.erase(std::remove(requests.begin(), requests.end(), info), requests.end());
  if (requests.empty()) downloadDictionary_.erase(it);
}

void HXDownloadManager::hx_cancelWithURL(const NSURL& url) {
  // Taken out and silenced before the cancel, so that these requests are already gone when the
  // task reports its end.
  const auto requests = takeRequests(url.absoluteString);
  for (const auto& request : requests) clear(*request);
  if (!requests.empty())
    if (auto operation = requests.front()->operation.lock()) operation->cancel();
}

// Leaves the dictionary alone; the requests are cleared in failed when a cancelled task reports
// its end.
void HXDownloadManager::hx_cancel() { queue_->cancelAllOperations(); }

std::optional<Done> HXDownloadManager::URLSession(NSURLSession&, NSURLSessionDownloadTask& task, int64_t,
                                                  int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) {
  // Keyed by the original request, because a redirect changes the current URL but not the one the
  // requests were filed under.
  auto it = downloadDictionary_.find(task.originalRequest().URL.absoluteString);
  if (it == downloadDictionary_.end()) return done;
  const Requests requests = it->second;  // a handler may withdraw itself
  // The handler is copied before the call: withdrawing from inside it nulls the member, which
  // would otherwise destroy the function while it runs. A request withdrawn by an earlier handler
  // in this loop has a null one and is skipped.
  for (const auto& request : requests)
    if (auto progress = request->progress) progress(totalBytesWritten, totalBytesExpectedToWrite, request->downloadURL);
  return done;
}

void HXDownloadManager::URLSession(NSURLSession&, NSURLSessionDownloadTask& task, const NSURL& location) {
  const NSURL url = task.originalRequest().URL;
  // Keeps the manager alive if a handler drops the last outside reference to it.
  auto self = shared_from_this();
  if (auto operation = hx_operation(task.selfAs<NSURLSessionTask>())) operation->completeOperation();

  // An error page is no sticker, and a body that cannot be read is no answer: both fail
  // (and are retried), and neither is cached.
  const auto response = task.response();
  // No response counts as status 0 and so fails the range check below.
  const int64_t status = response ? response->statusCode : 0;
  if (status < 200 || status > 299)
    return failed(task, NSError::make(kURLErrorDomain, kBadServerResponse, "HTTP status " + std::to_string(status)));
  // Read before the move, after which nothing is left at `location`.
  auto data = readFileBytes(location.path);
  if (!data) return failed(task, NSFileManager::readError(EIO, location.path));

  // An empty body is still delivered as a success, but not stored, as a lookup would treat it as a
  // miss.
  if (cacheData_ && !data->empty()) {
    const std::string path = sandboxPathWithURL(url);
    // A move does not replace an existing file, so an older copy has to go first.
    removeDataFromSandboxWithURL(url);
    NSFileManager::defaultManager().moveItemAtPath(location.path, path);  // a failed move only loses the caching
  }
  for (const auto& request : takeRequests(url.absoluteString)) {
    auto complete = std::move(request->complete);
    clear(*request);
    if (complete) complete(data, std::nullopt, request->downloadURL);
  }
}

std::optional<Done> HXDownloadManager::URLSession(NSURLSession&, NSURLSessionTask& task,
                                                  const std::optional<NSError>& error) {
  // After an error page the finish callback has already called failed and no error comes here, so
  // that attempt is counted once.
  if (error) failed(task, *error);  // without one, the finish has delivered
  return done;
}

void HXDownloadManager::failed(NSURLSessionTask& task, const NSError& error) {
  auto self = shared_from_this();
  // Ends the operation before any retry is queued, freeing its place. If the finish callback has
  // already done so, the lookup gives null and this is skipped.
  if (auto operation = hx_operation(task.selfAs<NSURLSessionTask>())) operation->completeOperation();
  const NSURL url = task.originalRequest().URL;
  if (task.state() == NSURLSessionTaskState::Canceling) {
    for (const auto& request : takeRequests(url.absoluteString)) clear(*request);
    return;
  }
  // Requests without a retry left get the error there; when none is left, none waits.
  redownloadURL(url, error);
}

bool HXDownloadManager::redownloadURL(const NSURL& url, const NSError& error) {
  auto it = downloadDictionary_.find(url.absoluteString);
  if (it == downloadDictionary_.end()) return false;
  Requests kept, spent;
  for (const auto& request : it->second) {
    // With a limit of 2, a request on attempt 1 moves to 2 and is kept; on its next failure 2 < 2
    // is false and it gets the error. Counts are per request: one that joined during the second
    // attempt is kept while the older one is told.
    if (uint64_t(request->downloadTimes) < repeatCountWhenDownloadFailed_) {
      ++request->downloadTimes;
      kept.push_back(request);
    } else {
      spent.push_back(request);
    }
  }
  // The dictionary is settled before the handlers run: a handler that asks for the URL again joins
  // the kept requests, or starts afresh if none are left.
  it->second = kept;
  if (kept.empty()) downloadDictionary_.erase(it);
  for (const auto& request : spent) {
    auto complete = std::move(request->complete);
    clear(*request);
    if (complete) complete(std::nullopt, error, request->downloadURL);
  }
  if (kept.empty()) return false;
  // One restart serves all the kept requests, which are still listed under the URL.
  downloadInfo(kept.front());
  return true;
}
