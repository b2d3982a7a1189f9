/*
 * Adds the serve functions of the audio device and the photo library to the caller's registry, by
 * name.
 */
#include "platform/media/MediaRegistration.h"

#include "platform/foundation/HostLineRegistry.h"
#include "platform/media/AudioDeviceHostControl.h"
#include "platform/media/PhotoLibraryHostControl.h"

void registerMediaHostLines(HostLineRegistry& lines) {
  lines.add("audioDevice", AudioDeviceHostControl::serve);
  lines.add("library", PhotoLibraryHostControl::serve);
}
