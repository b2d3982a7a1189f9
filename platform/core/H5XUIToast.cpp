/*
 * Forwards a toast to the core's observer, and drops it silently when either is missing.
 */
#include "platform/core/H5XUIToast.h"

#include "platform/core/QLRCore.h"
#include "platform/core/QLRCoreObserver.h"

void H5XUIToast::show(const std::string& text, int64_t withVerticalAlignment) {
  if (auto core = QLRCore::Instance())
    if (auto observer = core->observer()) observer->coreDidShowToast(text, withVerticalAlignment);
}
