#pragma once
// A unit of work that an operation queue runs once. Cancelling an operation that has not
// started keeps its work from running; its completion block still runs when it finishes,
// unless it was cleared first. An asynchronous operation overrides start() to begin work
// that ends later, keeps its own executing and finished flags, and announces their changes
// ("isExecuting", "isFinished"); it holds its place in a queue until it announces that it
// has finished. Any thread may call; the work runs on the thread that starts the operation,
// observers and the completion block on the thread that announces the change.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NSOperation : public std::enable_shared_from_this<NSOperation> {
 public:
  // Hears each announcement: `prior` for willChange, then not for didChange.
  using KeyObserver = std::function<void(const std::string& key, bool prior)>;

  virtual ~NSOperation() = default;

  virtual void cancel();
  bool isCancelled() const;
  virtual bool isExecuting() const;
  virtual bool isFinished() const;
  // Whether start() only begins the work (false: start() runs it to its end).
  virtual bool isAsynchronous() const { return false; }
  bool isConcurrent() const { return isAsynchronous(); }
  std::function<void()> completionBlock() const;
  // Null removes it.
  void setCompletionBlock(std::function<void()> block);

  // Runs the work unless cancelled, then finishes. The queue calls it once.
  virtual void start();

  // Change announcements. The didChange of "isFinished" while isFinished() holds ends the
  // operation, once: its completion block runs and its queue lets it go.
  void willChangeValueForKey(const std::string& key);
  void didChangeValueForKey(const std::string& key);
  uint64_t addObserver(KeyObserver observer);
  void removeObserver(uint64_t token);

 protected:
  virtual void main() {}
  // An end's announcements around `flip`, which sets the flags: will "isFinished", will
  // "isExecuting", flip, did "isExecuting", did "isFinished".
  void announceEnd(const std::function<void()>& flip);

 private:
  friend class NSOperationQueue;
  void announce(const std::string& key, bool prior);
  void setQueueFinished(std::function<void()> hook);

  mutable std::mutex mutex_;
  bool cancelled_ = false;                 // guarded by mutex_
  bool executing_ = false;                 // guarded by mutex_
  bool finished_ = false;                  // guarded by mutex_
  bool ended_ = false;                     // guarded by mutex_; the finish was handled
  std::function<void()> completionBlock_;  // guarded by mutex_
  std::function<void()> queueFinished_;    // guarded by mutex_; set by the queue that runs it
  std::vector<std::pair<uint64_t, KeyObserver>> observers_;  // guarded by mutex_
  uint64_t nextObserver_ = 0;              // guarded by mutex_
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
