#pragma once
// A unit of work that an operation queue runs once. Cancelling an operation that has not
// started keeps its work from running; its completion block still runs when it leaves the
// queue, unless it was cleared first. Any thread may call; the work and the completion
// block run on the thread that runs the operation.
#include <functional>
#include <memory>
#include <mutex>

class NSOperation : public std::enable_shared_from_this<NSOperation> {
 public:
  virtual ~NSOperation() = default;

  void cancel();
  bool isCancelled() const;
  bool isExecuting() const;
  bool isFinished() const;
  std::function<void()> completionBlock() const;
  // Null removes it.
  void setCompletionBlock(std::function<void()> block);

  // Runs the work unless cancelled, then the completion block. The queue calls it once.
  void start();

 protected:
  virtual void main() = 0;

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;                 // guarded by mutex_
  bool executing_ = false;                 // guarded by mutex_
  bool finished_ = false;                  // guarded by mutex_
  std::function<void()> completionBlock_;  // guarded by mutex_
};

// An operation whose work is one block.
class NSBlockOperation : public NSOperation {
 public:
  static std::shared_ptr<NSBlockOperation> blockOperationWithBlock(std::function<void()> block);
  explicit NSBlockOperation(std::function<void()> block) : block_(std::move(block)) {}

 protected:
  void main() override;

 private:
  const std::function<void()> block_;  // set in the constructor
};
