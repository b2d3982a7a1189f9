#include "editor/photo/common/UIDeviceHXMEOrientation.h"

#include "platform/ui/UIDevice.h"

// The device answers the private setter in every system this stand-in plays.
void HXME_setOrientation(int64_t orientation) { UIDevice::currentDevice().setOrientation(orientation); }
