#include "platform/device/Camera.h"

#include "platform/foundation/DispatchQueue.h"

Camera& Camera::current() {
  static Camera camera;
  return camera;
}

std::optional<CameraLens> Camera::lens(int64_t device) const {
  auto found = lenses_.find(device);
  if (found == lenses_.end()) return std::nullopt;
  return found->second;
}

void Camera::setLenses(std::map<int64_t, CameraLens> lenses) { lenses_ = std::move(lenses); }

bool Camera::act(const CameraAction& action) {
  if (!listener_) {
    waiting_.push_back(action);
    return true;
  }
  auto listener = listener_;  // the screen may stop listening while it acts
  return listener(action);
}

int Camera::listen(Listener listener) {
  listener_ = std::move(listener);
  const int token = ++listenerToken_;
  // What the user did before the screen came reaches it on the next turn, in order, while it
  // still listens; what it cannot take is dropped.
  DispatchQueue::main()->async([this, token] {
    while (!waiting_.empty() && listener_ && listenerToken_ == token) {
      CameraAction next = waiting_.front();
      waiting_.pop_front();
      auto current = listener_;
      current(next);
    }
  });
  return token;
}

void Camera::stopListening(int token) {
  if (token == listenerToken_) listener_ = nullptr;
}

void Camera::reset() {
  permission_.reset();
  lenses_ = {{kRear, {}}, {kFront, {}}};
  waiting_.clear();
  listener_ = nullptr;
}
