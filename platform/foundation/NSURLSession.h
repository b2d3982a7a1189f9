#pragma once
// URL loading by tasks: a data task fetches a body into memory and answers its completion
// handler with (data, response, error); a download task writes the body to a temporary file
// and tells the session's delegate its progress, the file (which is deleted once that call
// returns) and the end. Every handler and delegate call runs on the session's delegate
// queue (the main operation queue, say), in the order of the transfer. Transfers run on
// global-queue tasks over the foundation's libcurl loop: http and https only, certificates
// always verified, each task within the process's ResourceLimits::requestSeconds. Any thread may make, resume or cancel tasks. The session holds its
// delegate weakly; a running task keeps itself and its session alive.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSURL.h"
#include "platform/runtime/Done.h"
#include "platform/runtime/NSObject.h"

class NSOperationQueue;
class NSURLSession;
class URLTransfer;

struct NSURLRequest {
  NSURL URL;
  std::string HTTPMethod = "GET";
  std::map<std::string, std::string> allHTTPHeaderFields;
  double timeoutInterval = 60;  // seconds without progress, connecting included

  static NSURLRequest requestWithURL(const NSURL& url) {
    NSURLRequest request;
    request.URL = url;
    return request;
  }
};

struct NSURLSessionConfiguration {
  // The longest body taken; a longer one fails the task with -1103. 0: no limit.
  int64_t maximumBodyLength = 0;

  static NSURLSessionConfiguration defaultSessionConfiguration() { return {}; }
};

enum class NSURLSessionTaskState : int64_t { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };

class NSURLSessionTask : public NSObject {
 public:
  uint64_t taskIdentifier() const { return identifier_; }
  const NSURLRequest& originalRequest() const { return request_; }
  NSURLSessionTaskState state() const;
  // The response head once the answer has come (whatever its status).
  std::optional<NSHTTPURLResponse> response() const;
  std::optional<NSError> error() const;
  int64_t countOfBytesReceived() const;

  // Starts the transfer; later calls do nothing.
  void resume();
  // Stops the task: it ends with NSURLErrorCancelled (-999), and stays in the Canceling
  // state until that end has been told.
  void cancel();

  // Made by a session.
  enum class Kind { Data, Download };
  NSURLSessionTask(Kind kind, std::shared_ptr<NSURLSession> session, NSURLRequest request, uint64_t identifier);

 private:
  friend class NSURLSession;
  struct Run;
  void run();
  // Tells the end on the delegate queue: the handler or the delegate, then Completed.
  void finish(std::optional<NSError> error, std::vector<uint8_t> data, const std::string& file);
  void post(std::function<void()> call);

  // set in the constructor
  const Kind kind_;
  const std::shared_ptr<NSURLSession> session_;
  const NSURLRequest request_;
  const uint64_t identifier_;
  std::function<void(std::optional<std::vector<uint8_t>>, std::optional<NSHTTPURLResponse>, std::optional<NSError>)>
      completionHandler_;  // set before any resume

  mutable std::mutex mutex_;
  NSURLSessionTaskState state_ = NSURLSessionTaskState::Suspended;  // guarded by mutex_
  bool resumed_ = false;                                            // guarded by mutex_
  bool ended_ = false;                                              // guarded by mutex_
  std::optional<NSHTTPURLResponse> response_;                       // guarded by mutex_
  std::optional<NSError> error_;                                    // guarded by mutex_
  int64_t received_ = 0;                                            // guarded by mutex_
  std::shared_ptr<URLTransfer> transfer_;                           // guarded by mutex_
};

class NSURLSessionDataTask : public NSURLSessionTask {
 public:
  using NSURLSessionTask::NSURLSessionTask;
};

class NSURLSessionDownloadTask : public NSURLSessionTask {
 public:
  using NSURLSessionTask::NSURLSessionTask;
};

// What a session tells its delegate; every call is optional but the finished download's.
class NSURLSessionDelegate {
 public:
  virtual ~NSURLSessionDelegate() = default;
  // The task's end: no error after a whole answer, whatever its status.
  virtual std::optional<Done> URLSession(NSURLSession&, NSURLSessionTask&, const std::optional<NSError>& didCompleteWithError) {
    (void)didCompleteWithError;
    return std::nullopt;
  }
};

class NSURLSessionDownloadDelegate : public NSURLSessionDelegate {
 public:
  using NSURLSessionDelegate::URLSession;
  // Bytes written by this piece, so far, and expected (-1 when the server gave no length).
  virtual std::optional<Done> URLSession(NSURLSession&, NSURLSessionDownloadTask&, int64_t didWriteData,
                                         int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite) {
    (void)didWriteData, (void)totalBytesWritten, (void)totalBytesExpectedToWrite;
    return std::nullopt;
  }
  // The whole body is in the file at `location`; it is deleted once this returns, so move it.
  virtual void URLSession(NSURLSession&, NSURLSessionDownloadTask&, const NSURL& didFinishDownloadingToURL) = 0;
};

class NSURLSession : public std::enable_shared_from_this<NSURLSession> {
 public:
  using DataCompletion =
      std::function<void(std::optional<std::vector<uint8_t>> data, std::optional<NSHTTPURLResponse> response,
                         std::optional<NSError> error)>;

  static std::shared_ptr<NSURLSession> sessionWithConfiguration(NSURLSessionConfiguration configuration,
                                                                std::weak_ptr<NSURLSessionDelegate> delegate,
                                                                std::shared_ptr<NSOperationQueue> delegateQueue);
  NSURLSession(NSURLSessionConfiguration configuration, std::weak_ptr<NSURLSessionDelegate> delegate,
               std::shared_ptr<NSOperationQueue> delegateQueue);

  const NSURLSessionConfiguration& configuration() const { return configuration_; }
  std::shared_ptr<NSURLSessionDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<NSOperationQueue>& delegateQueue() const { return delegateQueue_; }

  // A task with a completion handler tells only that handler, never the delegate.
  std::shared_ptr<NSURLSessionDataTask> dataTaskWithURL(const NSURL& url, DataCompletion completionHandler);
  std::shared_ptr<NSURLSessionDataTask> dataTaskWithRequest(const NSURLRequest& request, DataCompletion completionHandler);
  std::shared_ptr<NSURLSessionDownloadTask> downloadTaskWithURL(const NSURL& url);
  std::shared_ptr<NSURLSessionDownloadTask> downloadTaskWithRequest(const NSURLRequest& request);

 private:
  // set in the constructor
  const NSURLSessionConfiguration configuration_;
  const std::weak_ptr<NSURLSessionDelegate> delegate_;
  const std::shared_ptr<NSOperationQueue> delegateQueue_;
};
