#include "editor/photo/common/HXDispatchAfterCancelable.h"

#include <memory>
#include <mutex>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/TaskScheduler.h"

namespace {
// The shared reference to the handle: set while the work is pending.
struct Pending {
  std::mutex mutex;
  std::function<void()> work;  // guarded by mutex; empty once run or cancelled
};
}  // namespace

HXDelayedBlockHandle HXDispatchAfterCancelable(std::function<void()> work, double delaySeconds) {
  auto pending = std::make_shared<Pending>();
  pending->work = std::move(work);
  HXDelayedBlockHandle handle = [pending](bool cancel) {
    std::function<void()> work;
    {
      std::lock_guard lock(pending->mutex);
      work = std::move(pending->work);
      pending->work = nullptr;
    }
    if (cancel || !work) return;
    if (TaskScheduler::shared().isMainThread()) {
      work();
    } else {
      DispatchQueue::main()->async(std::move(work));
    }
  };
  DispatchQueue::main()->asyncAfter(delaySeconds, [handle] { handle(false); });
  return handle;
}

void HXCancelDispatchAfter(const HXDelayedBlockHandle& handle) {
  if (handle) handle(true);
}
