/*
 * Logs hand-offs behind a mutex; readers get a copy, so later opens or a reset don't disturb a
 * list already taken.
 */
#include "platform/device/MapsApp.h"

MapsApp& MapsApp::shared() {
  static MapsApp app;
  return app;
}

void MapsApp::open(nlohmann::json handoff) {
  std::lock_guard lock(mutex_);
  handoffs_.push_back(std::move(handoff));
}

std::vector<nlohmann::json> MapsApp::handoffs() const {
  std::lock_guard lock(mutex_);
  return handoffs_;
}

void MapsApp::reset() {
  std::lock_guard lock(mutex_);
  handoffs_.clear();
}
