#pragma once
// A delayed main-queue block that can be cancelled. The handle called with YES cancels the
// pending work; with NO it runs the work now if it is still pending. The work runs at most
// once and always on the main thread. Any thread may call the handle.
#include <functional>

using HXDelayedBlockHandle = std::function<void(bool cancel)>;

HXDelayedBlockHandle HXDispatchAfterCancelable(std::function<void()> work, double delaySeconds);
// A null handle is ignored.
void HXCancelDispatchAfter(const HXDelayedBlockHandle& handle);
