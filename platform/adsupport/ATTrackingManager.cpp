/*
 * Reads the tracking status from the simulated device, which also supplies the answer to the
 * prompt.
 */
#include "platform/adsupport/ATTrackingManager.h"

#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"

int64_t ATTrackingManager::trackingAuthorizationStatus() {
  return static_cast<int64_t>(Device::current().trackingStatus());
}

void ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler(std::function<void(int64_t)> completion) {
  auto& device = Device::current();
  if (device.trackingStatus() == TrackingStatus::NotDetermined) {
    device.noteTrackingPromptShown();
    device.setTrackingStatus(device.trackingPromptAnswer());
  }
  // Read after any prompt and captured by value, so a later change does not alter what the
  // completion gets.
  auto status = trackingAuthorizationStatus();
  if (completion) DispatchQueue::global()->async([completion, status] { completion(status); });
}
