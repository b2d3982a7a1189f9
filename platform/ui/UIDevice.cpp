/*
 * Forwards every query and the orientation request to Device::current(), looking it up anew on
 * each call, so the single shared UIDevice keeps no state that could go stale.
 */
#include "platform/ui/UIDevice.h"

#include "platform/device/Device.h"

UIDevice& UIDevice::currentDevice() {
  static UIDevice device;
  return device;
}

std::optional<int64_t> UIDevice::userInterfaceIdiom() const {
  auto p = Device::current().profile();
  if (!p.answersIdiomQuery) return std::nullopt;
  return p.idiom;
}

std::string UIDevice::systemVersion() const { return Device::current().profile().systemVersion; }

int64_t UIDevice::orientation() const { return Device::current().physicalOrientation(); }

void UIDevice::setOrientation(int64_t orientation) { Device::current().requestOrientation(orientation); }
