#include "platform/media/MediaRegistration.h"

#include "platform/foundation/HostLineRegistry.h"
#include "platform/media/AudioDeviceHostControl.h"

void registerMediaHostLines(HostLineRegistry& lines) { lines.add("audioDevice", AudioDeviceHostControl::serve); }
