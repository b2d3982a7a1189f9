/*
 * Carries a press on the device to the targets of the matching command. The constructor, run by
 * the first sharedCommandCenter call, subscribes to RemoteControl; each press is then queued to
 * the main queue, looked up by name and fired there.
 */
#include "platform/media/MPRemoteCommandCenter.h"

#include "platform/device/RemoteControl.h"
#include "platform/foundation/DispatchQueue.h"

MPRemoteCommandCenter& MPRemoteCommandCenter::sharedCommandCenter() {
  static MPRemoteCommandCenter center;
  return center;
}

MPRemoteCommandCenter::MPRemoteCommandCenter() {
  RemoteControl::current().addListener([](const std::string& name) {
    // The name is captured by value because the block runs after the listener has returned. The
    // centre is looked up inside the block, and a name it does not know is ignored.
    DispatchQueue::main()->async([name] {
      if (auto* command = sharedCommandCenter().commandNamed(name)) command->fire({name});
    });
  });
}

MPRemoteCommand* MPRemoteCommandCenter::commandNamed(const std::string& name) {
  if (name == "play") return &play_;
  if (name == "pause") return &pause_;
  if (name == "nextTrack") return &next_;
  if (name == "previousTrack") return &previous_;
  if (name == "togglePlayPause") return &toggle_;
  return nullptr;
}

void MPRemoteCommandCenter::removeTarget(const void* target) {
  for (auto* command : {&play_, &pause_, &next_, &previous_, &toggle_}) command->removeTarget(target);
}
