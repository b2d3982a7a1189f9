// The app's part in its windows' page events.
#include "platform/core/QLRCoreApp.h"

#include "platform/core/QLRCoreOverrideResourceRuleManager.h"

QLRCoreOverrideResourceRuleManager& QLRCoreApp::overrideResourceRuleManager() {
  if (!overrideResourceRuleManager_)
    overrideResourceRuleManager_ = std::make_shared<QLRCoreOverrideResourceRuleManager>(weakAs<QLRCoreApp>());
  return *overrideResourceRuleManager_;
}
