/*
 * Reads the consent setting and passes it to whichever kit class the caller names through its two
 * functions.
 */
#include "plugins/location/ZPMapServiceConsent.h"

#include "platform/core/engine/QLRCore.h"
#include "platform/core/bundle/QLRCoreSettings.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"

bool ZPMapServiceConsent::agreed() {
  auto core = QLRCore::Instance();
  auto settings = core ? core->settings() : nullptr;
  // A missing core or missing settings count as agreed, just like an absent key.
  return !settings || ZPPluginParamHelper::getBoolValueInDict(settings->raw, "mapServicePrivacyAgreed", true);
}

void ZPMapServiceConsent::declare(ShowCall updatePrivacyShow, AgreeCall updatePrivacyAgree, Order order) {
  VEXO_DCHECK_MAIN_THREAD();
  const int64_t agree = agreed() ? MapServicePrivacyAgreed : MapServicePrivacyNotAgreed;
  // Exactly one of the two order checks holds, so the agreement is declared once, before or after
  // the shown status.
  if (order == Order::AgreeFirst) updatePrivacyAgree(agree);
  updatePrivacyShow(MapServicePrivacyShown, MapServicePrivacyContained);
  if (order == Order::ShowFirst) updatePrivacyAgree(agree);
}
