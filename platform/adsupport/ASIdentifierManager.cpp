/*
 * Reads the identifier from the current simulated device at each call and keeps no copy.
 */
#include "platform/adsupport/ASIdentifierManager.h"

#include "platform/device/Device.h"

ASIdentifierManager& ASIdentifierManager::sharedManager() {
  static ASIdentifierManager manager;
  return manager;
}

std::string ASIdentifierManager::advertisingIdentifier() const { return Device::current().advertisingIdentifier(); }
