/*
 * Keeps observers in one list and notifies from a copy of the matching blocks, so an observer may
 * add or remove registrations while it runs.
 */
#include "platform/media/KeyValueObservers.h"

#include <algorithm>

void KeyValueObservers::add(const void* owner, const std::string& keyPath, Observer block) {
  registrations_.push_back({owner, keyPath, std::make_shared<Observer>(std::move(block))});
}

void KeyValueObservers::remove(const void* owner, const std::string& keyPath) {
  std::erase_if(registrations_, [&](const Registration& r) { return r.owner == owner && r.keyPath == keyPath; });
}

void KeyValueObservers::remove(const void* owner) {
  std::erase_if(registrations_, [&](const Registration& r) { return r.owner == owner; });
}

void KeyValueObservers::notify(const std::string& keyPath) {
  // The shared pointers keep a block alive even if it removes itself mid-call. Blocks added during
  // the call wait for the next change.
  std::vector<std::shared_ptr<Observer>> blocks;
  for (const auto& r : registrations_)
    if (r.keyPath == keyPath) blocks.push_back(r.block);
  for (const auto& block : blocks) {
    // Compared by pointer, as std::function objects cannot be compared with each other.
    const bool still = std::any_of(registrations_.begin(), registrations_.end(),
                                   [&](const Registration& r) { return r.block == block; });
    if (still) (*block)(keyPath);
  }
}
