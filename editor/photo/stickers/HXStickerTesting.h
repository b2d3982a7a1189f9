#pragma once
// What the sticker view tests share: the simulated device's touchscreen they touch through.
#include "platform/device/Device.h"
#include "platform/device/Touchscreen.h"

inline Touchscreen& HXTouchscreen() { return Device::current().touchscreen(); }
