/*
 * Answers the advertising identifier at once, or an empty text while the system requires a
 * tracking permission that is not given.
 */
#include "app/VNAdSupport.h"

#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/adsupport/ATTrackingManager.h"
#include "platform/device/Device.h"
#include "platform/runtime/ClassTable.h"

std::string VNAdSupport::getIdfaIndentify() {
  if (Device::current().systemMajorVersion() >= 14) {
    const int64_t status = ATTrackingManager::trackingAuthorizationStatus();
    if (status == 0) {
      // The prompt is not waited for: this call answers empty, and a later one sees the user's
      // choice.
      ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler([](int64_t) {});
      return "";
    }
    if (status != 3) return "";
  }
  return ASIdentifierManager::sharedManager().advertisingIdentifier();
}

void registerVNAdSupport(ClassTable& table) {
  table.add<VNAdSupport>("VNAdSupport", "NSObject").classMethod("getIdfaIndentify", &VNAdSupport::getIdfaIndentify);
}
