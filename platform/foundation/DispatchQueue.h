#pragma once
// Queues of work:
// - the main queue runs on the main thread, first in first out;
// - a serial queue runs one task at a time, in posting order, and each task sees its
//   predecessor's writes;
// - global queues run tasks on the pool with no order.
// Delayed work runs in due-time order on the hand-driven clock; ties keep posting order.
// Any thread may post to any queue.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  enum class Kind { Main, Global, Serial };

  static std::shared_ptr<DispatchQueue> main();
  // Priority is accepted for the platform's sake; all global queues share one pool.
  static std::shared_ptr<DispatchQueue> global(long priority = 0);
  static std::shared_ptr<DispatchQueue> serial(std::string label);

  void async(std::function<void()> task);
  // Runs the task on the queue and waits; on the main queue from the main thread, inline.
  void sync(std::function<void()> task);
  void asyncAfter(double seconds, std::function<void()> task);

  Kind kind() const { return kind_; }
  const std::string& label() const { return label_; }

  DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

 private:
  void drain();

  // set in the constructor
  const Kind kind_;
  const std::string label_;
  // serial queues: guarded by mutex_
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
  bool draining_ = false;
};
