#pragma once
// How many objects of a kind are alive: a member of the kind's base class, so that every
// constructor and destructor counts, copies included. Any thread. The app reads the counts
// once it has torn itself down: nothing static may keep a view, a controller or a plugin.
#include <atomic>
#include <cstdint>

template <class Kind>
class LiveObjectCount {
 public:
  LiveObjectCount() { count_.fetch_add(1, std::memory_order_relaxed); }
  LiveObjectCount(const LiveObjectCount&) : LiveObjectCount() {}
  LiveObjectCount& operator=(const LiveObjectCount&) { return *this; }
  ~LiveObjectCount() { count_.fetch_sub(1, std::memory_order_relaxed); }

  static int64_t alive() { return count_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<int64_t> count_{0};
};
