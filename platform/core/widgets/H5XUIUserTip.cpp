/*
 * Fills the feature's name into the localized notice and shows it as a toast at the centre.
 */
#include "platform/core/widgets/H5XUIUserTip.h"

#include "platform/core/widgets/H5XUIToast.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/MainThreadCheck.h"

void H5XUIUserTip::showFeatureNotFound(const std::string& name) {
  VEXO_DCHECK_MAIN_THREAD();
  std::string text = VNLocalizable::userLocalizedStringForKey("The feature \"%@\" is not available in this app");
  // A translation without the placeholder is shown as it stands.
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, name);
  H5XUIToast::show(text, 1);
}
