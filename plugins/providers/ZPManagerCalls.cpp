/*
 * Reads callback ids from argument slots and flags the engine before an outside exchange; without
 * an engine instance the flag is skipped.
 */
#include "plugins/providers/ZPManagerCalls.h"

#include "platform/core/base/ZPMethod.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/engine/QLRCore.h"

std::string callbackAt(const ZPMethod& command, size_t slot) {
  return ZPPluginParamHelper::callbackIdValue(command.getArgumentAtIndex(slot));
}

void outsideAppExchangeStarts() {
  if (auto core = QLRCore::Instance()) core->setIsOauth_Pay_Share(true);
}
