/*
 * Runs each URL task as one global-queue job. resume() posts run(), which lets URLTransfer feed
 * header lines and body pieces into a Run on its own stack, then passes the outcome to finish().
 * Progress and the end are posted to the session's delegate queue, so callers hear them there and
 * not on the transfer's thread. The task's mutex guards the state these threads share and is
 * released before a handler or delegate is called, since those may ask the task for its state or
 * response.
 */
#include "platform/foundation/NSURLSession.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <strings.h>
#include <unistd.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSOperationQueue.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/TaskScheduler.h"
#include "platform/foundation/URLTransfer.h"

namespace {
// run() compares against this code to keep a cancellation from being replaced by a size or write
// error.
NSError cancelledError() { return URLTransfer::urlError(-999, "cancelled"); }

// Sets the fields directly because URLWithString refuses blanks and would cut the path at '?' or
// '#'.
NSURL fileURL(const std::string& path) {
  NSURL url;
  url.scheme = "file";
  url.path = path;
  url.absoluteString = "file://" + path;
  return url;
}
}  // namespace

// One transfer's receiving state; the transfer's thread only.
struct NSURLSessionTask::Run {
  NSURLSessionTask* task = nullptr;
  URLTransfer* transfer = nullptr;
  NSHTTPURLResponse head;
  std::vector<uint8_t> data;  // a data task's body
  FILE* file = nullptr;       // a download task's body
  // Counts the accepted bytes of either kind of task and is what the limit is measured against.
  int64_t written = 0;
  int64_t limit = 0;
  // A callback can stop the transfer just by returning a short count, so this flag and writeFailed
  // carry the reason back to run().
  bool tooLong = false;
  bool writeFailed = false;

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& r = *static_cast<Run*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
      r.head = NSHTTPURLResponse();  // a new response (after a redirect, say)
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      // Skips blanks after the colon: "Content-Type: text/plain" gives the value "text/plain", and
      // a header with nothing after the colon gives an empty value.
      const size_t begin = line.find_first_not_of(" \t", colon + 1);
      const std::string name = line.substr(0, colon), value = begin == std::string::npos ? "" : line.substr(begin);
      r.head.addHeaderField(name, value);
      if (strcasecmp(name.c_str(), "Content-Type") == 0) r.head.setContentType(value);
    }
    return size * count;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& r = *static_cast<Run*>(user);
    const size_t length = size * count;
    // Tested before anything is stored, so a piece that would cross the limit is refused whole.
    // With a limit of 4, a first piece of 5 bytes gives 0 + 5 > 4 and the transfer stops; a body
    // of exactly 4 passes.
    if (r.limit > 0 && r.written + int64_t(length) > r.limit) {
      r.tooLong = true;
      return 0;
    }
    r.written += length;
    if (!r.file) {
      r.data.insert(r.data.end(), data, data + length);
      return length;
    }
    if (std::fwrite(data, 1, length, r.file) != length) {
      r.writeFailed = true;
      return 0;
    }
    {
      // countOfBytesReceived() may read this from another thread.
      std::lock_guard lock(r.task->mutex_);
      r.task->received_ = r.written;
    }
    const int64_t written = r.written, expected = r.transfer->expectedContentLength();
    auto task = r.task->selfAs<NSURLSessionTask>();
    // The numbers are copied because the Run may be gone when the call is made, and the shared
    // pointer keeps the task alive until then. Progress is dropped if the delegate has gone or
    // does not take downloads.
    r.task->post([task, length, written, expected] {
      auto delegate = std::dynamic_pointer_cast<NSURLSessionDownloadDelegate>(task->session_->delegate());
      if (delegate)
        delegate->URLSession(*task->session_, static_cast<NSURLSessionDownloadTask&>(*task), int64_t(length), written,
                             expected);
    });
    return length;
  }
};

NSURLSessionTask::NSURLSessionTask(Kind kind, std::shared_ptr<NSURLSession> session, NSURLRequest request,
                                   uint64_t identifier)
    : kind_(kind), session_(std::move(session)), request_(std::move(request)), identifier_(identifier) {}

NSURLSessionTaskState NSURLSessionTask::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::optional<NSHTTPURLResponse> NSURLSessionTask::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

std::optional<NSError> NSURLSessionTask::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

int64_t NSURLSessionTask::countOfBytesReceived() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void NSURLSessionTask::post(std::function<void()> call) { session_->delegateQueue()->addOperationWithBlock(std::move(call)); }

void NSURLSessionTask::resume() {
  {
    std::lock_guard lock(mutex_);
    // A second run would transfer the body again, so the flag is tested and set under one lock.
    if (resumed_) return;
    resumed_ = true;
    state_ = NSURLSessionTaskState::Running;
  }
  // The job owns the task, so a caller may drop its pointer straight after resume().
  TaskScheduler::shared().postGlobal([self = selfAs<NSURLSessionTask>()] { self->run(); });
}

void NSURLSessionTask::cancel() {
  std::shared_ptr<URLTransfer> transfer;
  bool started = false;
  {
    std::lock_guard lock(mutex_);
    // Once ended_ is set the outcome is fixed, even if it has not been told yet, so a cancel then
    // changes nothing.
    if (ended_ || state_ == NSURLSessionTaskState::Canceling || state_ == NSURLSessionTaskState::Completed) return;
    state_ = NSURLSessionTaskState::Canceling;
    transfer = transfer_;
    started = resumed_;
    // Makes a later resume() do nothing, which keeps an already ended task from starting.
    resumed_ = true;
  }
  // Called after the lock is released, as is finish(), which takes the same mutex itself. If the
  // job is posted but has no transfer yet, neither call happens here and run() ends the task when
  // it sees Canceling.
  if (transfer) transfer->cancel();
  if (!started) finish(cancelledError(), {}, "");  // never ran: ends now
}

void NSURLSessionTask::run() {
  auto transfer = std::make_shared<URLTransfer>();
  bool cancelled = false;
  {
    // Reading the state and publishing the transfer under one lock leaves no gap: a cancel()
    // either came earlier and is seen here, or comes later and finds transfer_ to stop.
    std::lock_guard lock(mutex_);
    cancelled = state_ == NSURLSessionTaskState::Canceling;
    if (!cancelled) transfer_ = transfer;
  }
  if (cancelled) return finish(cancelledError(), {}, "");
  Run r;
  r.task = this;
  r.transfer = transfer.get();
  r.limit = session_->configuration().maximumBodyLength;
  std::string path;
  if (kind_ == Kind::Download) {
    const std::string folder = NSSandbox::tmp();
    NSFileManager::defaultManager().createDirectoryAtPath(folder, true);
    std::string pattern = folder + "/URLSessionDownload_XXXXXX";
    // mkstemp creates the file and writes its real name over the X's, so pattern is the file's
    // path from here on.
    const int fd = mkstemp(pattern.data());
    if (fd < 0 || !(r.file = fdopen(fd, "wb"))) {
      // Saved first, because close and remove may change errno.
      const int failure = errno;
      if (fd >= 0) close(fd), std::remove(pattern.c_str());
      return finish(NSFileManager::writeError(failure, pattern), {}, "");
    }
    path = pattern;
  }

  URLTransferRequest request;
  request.url = request_.URL.absoluteString;
  request.method = request_.HTTPMethod;
  request.headerFields = request_.allHTTPHeaderFields;
  // Zero or less leaves the request's own default timeouts in place.
  if (request_.timeoutInterval > 0) request.connectTimeout = request.stallTimeout = request_.timeoutInterval;
  auto error = transfer->run(request, &Run::onHeader, &Run::onBody, nullptr, &r);
  // Buffered bytes may reach the disk just at the close, so a failure here counts as a write
  // failure unless the transfer already has an error.
  if (r.file && std::fclose(r.file) != 0 && !error) r.writeFailed = true;
  r.file = nullptr;

  {
    std::lock_guard lock(mutex_);
    transfer_.reset();
    // A cancel wins even over a transfer that finished whole in the meantime.
    if (state_ == NSURLSessionTaskState::Canceling) error = cancelledError();
    // Without a status no answer came, and response_ stays empty. With one it is kept even when
    // the transfer then failed.
    if (transfer->statusCode() > 0) {
      r.head.statusCode = transfer->statusCode();
      r.head.expectedContentLength = transfer->expectedContentLength();
      r.head.URL = transfer->effectiveURL();
      response_ = r.head;
    }
  }
  // The size and write flags replace the transfer's own error, which merely reflects the
  // callback's refusal, but not a cancellation.
  cancelled = error && error->code == -999;
  if (r.tooLong && !cancelled) error = URLTransfer::urlError(-1103, "resource exceeds maximum size");
  if (r.writeFailed && !cancelled) error = URLTransfer::urlError(-3003, "cannot write the downloaded file");
  // A failed download leaves no partial file, and the cleared path tells finish() there is nothing
  // to delete.
  if (error && !path.empty()) std::remove(path.c_str()), path.clear();
  finish(std::move(error), std::move(r.data), path);
}

void NSURLSessionTask::finish(std::optional<NSError> error, std::vector<uint8_t> data, const std::string& file) {
  {
    std::lock_guard lock(mutex_);
    // The first end wins, so the handler or delegate is told once.
    if (ended_) return;
    ended_ = true;
    error_ = error;
  }
  // The closure owns the task and the body, since run() may have returned before the delegate
  // queue gets here.
  post([self = selfAs<NSURLSessionTask>(), error = std::move(error), data = std::move(data), file] {
    NSURLSession& session = *self->session_;
    if (self->completionHandler_) {
      if (error) self->completionHandler_(std::nullopt, self->response(), error);
      else self->completionHandler_(data, self->response(), std::nullopt);
    } else if (auto delegate = session.delegate()) {
      // A delegate that is not a download delegate hears the end but not the file. For a
      // successful download the file is told first, then the end.
      auto downloads = std::dynamic_pointer_cast<NSURLSessionDownloadDelegate>(delegate);
      if (!error && self->kind_ == Kind::Download && downloads)
        downloads->URLSession(session, static_cast<NSURLSessionDownloadTask&>(*self), fileURL(file));
      delegate->URLSession(session, *self, error);
    }
    if (!file.empty()) std::remove(file.c_str());  // moved away by now, or not wanted
    // Locked after the calls above because they may take this mutex through state() or response().
    // Setting Completed last lets a delegate still see Canceling during a cancelled task's end.
    std::lock_guard lock(self->mutex_);
    self->state_ = NSURLSessionTaskState::Completed;
  });
}

std::shared_ptr<NSURLSession> NSURLSession::sessionWithConfiguration(NSURLSessionConfiguration configuration,
                                                                     std::weak_ptr<NSURLSessionDelegate> delegate,
                                                                     std::shared_ptr<NSOperationQueue> delegateQueue) {
  return std::make_shared<NSURLSession>(configuration, std::move(delegate), std::move(delegateQueue));
}

NSURLSession::NSURLSession(NSURLSessionConfiguration configuration, std::weak_ptr<NSURLSessionDelegate> delegate,
                           std::shared_ptr<NSOperationQueue> delegateQueue)
    : configuration_(configuration), delegate_(std::move(delegate)), delegateQueue_([&] {
        // A caller's queue is used as it is, so its own concurrency setting decides whether calls
        // can overlap.
        if (delegateQueue) return delegateQueue;
        auto serial = NSOperationQueue::make();  // the calls keep their order
        serial->setMaxConcurrentOperationCount(1);
        return serial;
      }()) {}

namespace {
std::atomic<uint64_t> nextTaskIdentifier{0};
}

std::shared_ptr<NSURLSessionDataTask> NSURLSession::dataTaskWithURL(const NSURL& url, DataCompletion completionHandler) {
  return dataTaskWithRequest(NSURLRequest::requestWithURL(url), std::move(completionHandler));
}

std::shared_ptr<NSURLSessionDataTask> NSURLSession::dataTaskWithRequest(const NSURLRequest& request,
                                                                        DataCompletion completionHandler) {
  auto task = std::make_shared<NSURLSessionDataTask>(NSURLSessionTask::Kind::Data, shared_from_this(), request,
                                                     ++nextTaskIdentifier);
  // Set before the task is handed out, so no resume() can run ahead of it. An empty handler makes
  // the task tell the delegate instead.
  task->completionHandler_ = std::move(completionHandler);
  return task;
}

std::shared_ptr<NSURLSessionDownloadTask> NSURLSession::downloadTaskWithURL(const NSURL& url) {
  return downloadTaskWithRequest(NSURLRequest::requestWithURL(url));
}

std::shared_ptr<NSURLSessionDownloadTask> NSURLSession::downloadTaskWithRequest(const NSURLRequest& request) {
  return std::make_shared<NSURLSessionDownloadTask>(NSURLSessionTask::Kind::Download, shared_from_this(), request,
                                                    ++nextTaskIdentifier);
}
