#pragma once
// A permission the user decides in the system's prompt: its state, what the user answers when
// asked (granting, until told otherwise) and how often the prompt showed. Asking records the
// answer as the state. Any thread.
#include <mutex>

template <class State>
class PermissionPrompt {
 public:
  PermissionPrompt(State undecided, State granted, State refused)
      : undecided_(undecided), granted_(granted), refused_(refused), state_(undecided) {}

  State state() const {
    std::lock_guard lock(mutex_);
    return state_;
  }
  void setState(State state) {
    std::lock_guard lock(mutex_);
    state_ = state;
  }
  bool answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
  }
  void setAnswer(bool granted) {
    std::lock_guard lock(mutex_);
    answer_ = granted;
  }
  int shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  bool ask() {
    std::lock_guard lock(mutex_);
    ++shown_;
    state_ = answer_ ? granted_ : refused_;
    return answer_;
  }
  void reset() {
    std::lock_guard lock(mutex_);
    state_ = undecided_;
    answer_ = true;
    shown_ = 0;
  }

 private:
  // set in the constructor
  const State undecided_, granted_, refused_;
  mutable std::mutex mutex_;
  State state_;       // guarded by mutex_
  bool answer_ = true;  // guarded by mutex_
  int shown_ = 0;       // guarded by mutex_
};
