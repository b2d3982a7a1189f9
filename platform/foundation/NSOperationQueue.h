#pragma once
// Runs operations on the global pool, in the order they were added, at most
// `maxConcurrentOperationCount` at a time (-1, the default: no limit); with a limit of 1,
// each operation sees its predecessor's writes. An asynchronous operation counts as running
// from its start until it announces "isFinished". An operation leaves `operations` when it
// has finished. Any thread may call; a queue stays alive while it has operations.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class NSOperation;

class NSOperationQueue : public std::enable_shared_from_this<NSOperationQueue> {
 public:
  static std::shared_ptr<NSOperationQueue> make() { return std::make_shared<NSOperationQueue>(); }
  // The queue whose operations start on the main queue, one at a time, in order; its
  // limit stays unset (an asynchronous operation there does not hold back the next).
  static std::shared_ptr<NSOperationQueue> mainQueue();

  int64_t maxConcurrentOperationCount() const;
  void setMaxConcurrentOperationCount(int64_t count);

  // An operation already in a queue, or finished, is not added again.
  void addOperation(const std::shared_ptr<NSOperation>& operation);
  void addOperationWithBlock(std::function<void()> block);
  // The operations not yet finished, oldest first.
  std::vector<std::shared_ptr<NSOperation>> operations() const;
  size_t operationCount() const;
  void cancelAllOperations();
  // A suspended queue starts no operation; those running go on.
  bool isSuspended() const;
  void setSuspended(bool suspended);

 private:
  void startReadyLocked();
  void finished(const NSOperation* operation);

  bool onMain_ = false;                                 // set once, before any use
  mutable std::mutex mutex_;
  int64_t maxConcurrent_ = -1;                          // guarded by mutex_
  bool suspended_ = false;                              // guarded by mutex_
  std::deque<std::shared_ptr<NSOperation>> waiting_;    // guarded by mutex_
  std::vector<std::shared_ptr<NSOperation>> running_;   // guarded by mutex_
};
