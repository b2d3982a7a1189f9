/*
 * Wraps a session task so that an operation queue can wait for it. A data task reports its end
 * through the closure given to the session, whereas a download task has none and is traced back to
 * its operation through the links table. Both routes end in completeOperation, which must run once
 * the task is over or the operation stays unfinished.
 */
#include "editor/photo/stickers/HXURLSessionOperation.h"

#include <mutex>

#include "platform/foundation/NSMapTable.h"
#include "platform/foundation/NSURLSession.h"

namespace {
// "HXURLSessionOperationKey": task -> its operation, held weakly both ways.
struct Link {
  // A strong pointer here would keep the operation alive, and with it the task it owns, so the
  // entry would never lapse.
  std::weak_ptr<HXURLSessionOperation> operation;
};
std::mutex linksMutex;
NSMapTable<NSURLSessionTask, Link>& links() {  // guarded by linksMutex
  static NSMapTable<NSURLSessionTask, Link> table;
  return table;
}
}  // namespace

std::shared_ptr<HXURLSessionOperation> hx_operation(const std::shared_ptr<NSURLSessionTask>& task) {
  std::lock_guard lock(linksMutex);
  auto link = links().objectForKey(task);
  // Locking the weak pointer gives the caller a strong one, so the operation can't vanish while in
  // use.
  return link ? link->operation.lock() : nullptr;
}

void setHx_operation(const std::shared_ptr<NSURLSessionTask>& task, const std::shared_ptr<HXURLSessionOperation>& operation) {
  std::lock_guard lock(linksMutex);
  links().setObject(operation ? std::make_shared<Link>(Link{operation}) : nullptr, task);
}

std::shared_ptr<HXURLSessionOperation> HXURLSessionOperation::initWithDataSession(
    const std::shared_ptr<NSURLSession>& session, const NSURL& url, DataHandler handler) {
  return initWithDataSession(session, NSURLRequest::requestWithURL(url), std::move(handler));
}

std::shared_ptr<HXURLSessionOperation> HXURLSessionOperation::initWithDataSession(
    const std::shared_ptr<NSURLSession>& session, const NSURLRequest& request, DataHandler handler) {
  auto operation = std::make_shared<HXURLSessionOperation>();
  // The operation owns the task and the task keeps the closure, so a strong capture would form a
  // cycle.
  std::weak_ptr<HXURLSessionOperation> weak = operation;
  operation->task_ = session->dataTaskWithRequest(
      request, [weak, handler = std::move(handler)](std::optional<std::vector<uint8_t>> data,
                                                    std::optional<NSHTTPURLResponse> response,
                                                    std::optional<NSError> error) {
        if (auto self = weak.lock()) self->completeOperationWithBlock(handler, std::move(data), std::move(response), std::move(error));
      });
  return operation;
}

std::shared_ptr<HXURLSessionOperation> HXURLSessionOperation::initWithDownloadSession(
    const std::shared_ptr<NSURLSession>& session, const NSURL& url) {
  auto operation = std::make_shared<HXURLSessionOperation>();
  operation->task_ = session->downloadTaskWithURL(url);
  // The task is the table's key, so the link can be made only after the task exists.
  setHx_operation(operation->task_, operation);
  return operation;
}

void HXURLSessionOperation::start() {
  // An operation cancelled before its start must still report its finish, or a queue would wait
  // for it without end; the task is never resumed.
  if (isCancelled()) {
    willChangeValueForKey("isFinished");
    finished_ = true;
    didChangeValueForKey("isFinished");
    return;
  }
  // Executing before the task runs, so an end that comes at once is not overtaken.
  willChangeValueForKey("isExecuting");
  executing_ = true;
  didChangeValueForKey("isExecuting");
  task_->resume();
}

void HXURLSessionOperation::cancel() {
  // Marking the operation first lets a later start() take its early exit. A running operation
  // isn't finished here: it still needs completeOperation.
  NSOperation::cancel();
  task_->cancel();
}

void HXURLSessionOperation::completeOperationWithBlock(const DataHandler& block, std::optional<std::vector<uint8_t>> data,
                                                       std::optional<NSHTTPURLResponse> response,
                                                       std::optional<NSError> error) {
  // The handler runs before the end is announced, so whatever waits for this operation finds the
  // handler's work done.
  if (block) block(std::move(data), std::move(response), std::move(error));
  completeOperation();
}

void HXURLSessionOperation::completeOperationWithBlock(const URLHandler& block, const NSURL& url,
                                                       std::optional<NSHTTPURLResponse> response,
                                                       std::optional<NSError> error) {
  if (block) block(url, std::move(response), std::move(error));
  completeOperation();
}

void HXURLSessionOperation::completeOperation() {
  // Unlinked first, so code reacting to the announced end no longer finds this operation through
  // the task.
  setHx_operation(task_, nullptr);
  announceEnd([this] {
    executing_ = false;
    finished_ = true;
  });
}
