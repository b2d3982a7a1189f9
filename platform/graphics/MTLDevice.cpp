/*
 * Hands out one shared device, made on first request and kept while the switch makes systemDefault
 * return null.
 */
#include "platform/graphics/MTLDevice.h"

namespace {
bool& available() {
  static bool value = true;
  return value;
}
}  // namespace

std::shared_ptr<MTLDevice> MTLDevice::systemDefault() {
  static const auto device = std::make_shared<MTLDevice>();
  return available() ? device : nullptr;
}

void MTLDevice::setSystemDefaultAvailable(bool value) { available() = value; }
