#pragma once
// Forcing the device to an interface orientation, as the editors do when they open. Main
// thread only.
#include <cstdint>

void HXME_setOrientation(int64_t orientation);
