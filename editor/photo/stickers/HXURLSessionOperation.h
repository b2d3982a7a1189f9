#pragma once
// One URL-session task run as an asynchronous operation: start() resumes the task, and the
// operation stays executing until completeOperation() announces its end ("isExecuting",
// then "isFinished"). Cancelling it cancels the task. A download task carries its operation
// as hx_operation, unretained. Made and completed on the main thread; an operation queue
// starts it on its own thread.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSOperation.h"
#include "platform/foundation/NSURL.h"

class NSURLSession;
class NSURLSessionTask;
struct NSURLRequest;

class HXURLSessionOperation : public NSOperation {
 public:
  using DataHandler = std::function<void(std::optional<std::vector<uint8_t>> data,
                                         std::optional<NSHTTPURLResponse> response, std::optional<NSError> error)>;
  using URLHandler = std::function<void(const NSURL& url, std::optional<NSHTTPURLResponse> response,
                                        std::optional<NSError> error)>;

  // A data task whose end completes the operation with `handler` (nothing once the
  // operation is gone).
  static std::shared_ptr<HXURLSessionOperation> initWithDataSession(const std::shared_ptr<NSURLSession>& session,
                                                                    const NSURL& url, DataHandler handler);
  static std::shared_ptr<HXURLSessionOperation> initWithDataSession(const std::shared_ptr<NSURLSession>& session,
                                                                    const NSURLRequest& request, DataHandler handler);
  // A download task, linked to the operation; its session's delegate completes it.
  static std::shared_ptr<HXURLSessionOperation> initWithDownloadSession(const std::shared_ptr<NSURLSession>& session,
                                                                        const NSURL& url);

  const std::shared_ptr<NSURLSessionTask>& task() const { return task_; }

  bool isAsynchronous() const override { return true; }
  bool isExecuting() const override { return executing_; }
  bool isFinished() const override { return finished_; }
  void start() override;
  void cancel() override;

  // Calls the handler, when present, with the three values, then completeOperation().
  void completeOperationWithBlock(const DataHandler& block, std::optional<std::vector<uint8_t>> data,
                                  std::optional<NSHTTPURLResponse> response, std::optional<NSError> error);
  void completeOperationWithBlock(const URLHandler& block, const NSURL& url, std::optional<NSHTTPURLResponse> response,
                                  std::optional<NSError> error);
  // Unlinks the task and announces the end.
  void completeOperation();

 private:
  std::atomic<bool> finished_{false};
  std::atomic<bool> executing_{false};
  std::shared_ptr<NSURLSessionTask> task_;  // set when made
};

// The task's operation (category of the task class): null when none or gone.
std::shared_ptr<HXURLSessionOperation> hx_operation(const std::shared_ptr<NSURLSessionTask>& task);
void setHx_operation(const std::shared_ptr<NSURLSessionTask>& task, const std::shared_ptr<HXURLSessionOperation>& operation);
