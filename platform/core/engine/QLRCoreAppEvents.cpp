// The app's part in its windows' page events.
#include "platform/core/engine/QLRCoreApp.h"

#include "platform/core/engine/QLRCoreOverrideResourceRuleManager.h"

QLRCoreOverrideResourceRuleManager& QLRCoreApp::overrideResourceRuleManager() {
  if (!overrideResourceRuleManager_)
    overrideResourceRuleManager_ = std::make_shared<QLRCoreOverrideResourceRuleManager>(weakAs<QLRCoreApp>());
  return *overrideResourceRuleManager_;
}
