/*
 * Keeps one consent record per kit class in a process-wide object. Declarations overwrite the
 * current values and append to the history, and the service check reads the current values alone,
 * all under one mutex.
 */
#include "platform/kits/mapservice/MapServicePrivacy.h"

MapServicePrivacy& MapServicePrivacy::shared() {
  static MapServicePrivacy privacy;
  return privacy;
}

void MapServicePrivacy::updatePrivacyShow(MapServiceKitClass kitClass, int64_t showStatus, int64_t privacyInfo) {
  std::lock_guard lock(mutex_);
  // A class's first declaration creates its record with everything undeclared, so show and agree
  // may come in either order.
  auto& c = consent_[kitClass];
  c.show = showStatus;
  c.info = privacyInfo;
  c.calls.push_back("show " + std::to_string(showStatus) + " " + std::to_string(privacyInfo));
}

void MapServicePrivacy::updatePrivacyAgree(MapServiceKitClass kitClass, int64_t agreeStatus) {
  std::lock_guard lock(mutex_);
  auto& c = consent_[kitClass];
  c.agree = agreeStatus;
  c.calls.push_back("agree " + std::to_string(agreeStatus));
}

std::vector<std::string> MapServicePrivacy::calls(MapServiceKitClass kitClass) const {
  std::lock_guard lock(mutex_);
  auto it = consent_.find(kitClass);
  return it == consent_.end() ? std::vector<std::string>{} : it->second.calls;
}

bool MapServicePrivacy::serviceAllowed(MapServiceKitClass kitClass) const {
  std::lock_guard lock(mutex_);
  auto it = consent_.find(kitClass);
  // The latest declaration counts: agreeing with 1 and later declaring 0 closes the service again.
  // Values other than 1 do not pass.
  return it != consent_.end() && it->second.show == MapServicePrivacyShown &&
         it->second.info == MapServicePrivacyContained && it->second.agree == MapServicePrivacyAgreed;
}

void MapServicePrivacy::reset() {
  std::lock_guard lock(mutex_);
  consent_.clear();
}
