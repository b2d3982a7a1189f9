/*
 * Pairs each queued block with an entry in a shared list. Cancelling only removes entries; the
 * queued block still fires, finds its id missing and does nothing.
 */
#include "platform/ui/NSObjectDelayedPerform.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/foundation/DispatchQueue.h"

namespace {
struct Pending {
  uint64_t id;
  // Compared as an address and not dereferenced, so it may outlive its object.
  const NSObject* target;
};
std::vector<Pending>& pending() {
  static std::vector<Pending> list;
  return list;
}

// Takes the request off the list; false when it was cancelled.
bool take(uint64_t id) {
  auto& list = pending();
  auto it = std::find_if(list.begin(), list.end(), [id](const Pending& p) { return p.id == id; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}
}  // namespace

void NSObjectPerformAfterDelay(const std::shared_ptr<NSObject>& target, double delay, std::function<void(NSObject&)> block) {
  if (!target) return;
  // Each request has its own id, so two performs on one target are told apart.
  static uint64_t nextId = 0;
  const uint64_t id = ++nextId;
  pending().push_back({id, target.get()});
  std::weak_ptr<NSObject> weak = target;
  DispatchQueue::main()->asyncAfter(std::max(0.0, delay), [id, weak, block = std::move(block)] {
    // The entry goes before the block runs, even for a dead target, so the block may schedule or
    // cancel performs without meeting its own request.
    if (!take(id)) return;
    if (auto t = weak.lock()) block(*t);
  });
}

void NSObjectCancelPreviousPerformRequestsWithTarget(const NSObject* target) {
  auto& list = pending();
  list.erase(std::remove_if(list.begin(), list.end(), [target](const Pending& p) { return p.target == target; }), list.end());
}

size_t NSObjectPendingPerformCount(const NSObject* target) {
  return size_t(std::count_if(pending().begin(), pending().end(), [target](const Pending& p) { return p.target == target; }));
}
