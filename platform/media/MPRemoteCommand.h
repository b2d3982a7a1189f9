#pragma once
// One remote command of the lock screen (play, pause, ...): enabled or not, and its
// targets, each a handler registered under its owner. Main thread only. Owned by the
// remote command centre.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class MPRemoteCommandHandlerStatus : int64_t { Success = 0, NoSuchContent = 100, CommandFailed = 200 };

struct MPRemoteCommandEvent {
  std::string command;
};

class MPRemoteCommand {
 public:
  using Handler = std::function<MPRemoteCommandHandlerStatus(const MPRemoteCommandEvent&)>;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  void addTarget(const void* target, Handler handler);
  // Removes every handler of that target.
  void removeTarget(const void* target);
  size_t targetCount() const { return targets_.size(); }

  // Runs the targets in the order they were added (none when disabled); how many ran.
  size_t fire(const MPRemoteCommandEvent& event);

 private:
  struct Target {
    const void* target;
    std::shared_ptr<Handler> handler;
  };
  bool enabled_ = false;
  std::vector<Target> targets_;
};
