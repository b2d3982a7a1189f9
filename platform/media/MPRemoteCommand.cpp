/*
 * Keeps a command's handlers in the order they were added and runs them when the command fires.
 * Handlers may add or remove targets while they run, so fire walks a copy of the list and checks
 * each entry against the live one.
 */
#include "platform/media/MPRemoteCommand.h"

#include <algorithm>

void MPRemoteCommand::addTarget(const void* target, Handler handler) {
  // The shared pointer gives each registration an identity that fire can compare, since
  // std::function objects cannot be compared with each other.
  targets_.push_back({target, std::make_shared<Handler>(std::move(handler))});
}

void MPRemoteCommand::removeTarget(const void* target) {
  std::erase_if(targets_, [&](const Target& t) { return t.target == target; });
}

size_t MPRemoteCommand::fire(const MPRemoteCommandEvent& event) {
  if (!enabled_) return 0;
  // The copy also keeps a handler alive while it runs, even if it removes itself. Targets added
  // during the run wait for the next fire.
  auto targets = targets_;
  size_t ran = 0;
  for (const auto& t : targets) {
    // A handler may remove later targets; those no longer run.
    bool still = std::any_of(targets_.begin(), targets_.end(), [&](const Target& n) { return n.handler == t.handler; });
    if (!still) continue;
    (*t.handler)(event);
    ++ran;
  }
  return ran;
}
