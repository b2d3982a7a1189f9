#include "platform/device/SimulatedCameras.h"

#include "platform/foundation/DispatchQueue.h"

SimulatedCameras& SimulatedCameras::current() {
  static SimulatedCameras cameras;
  return cameras;
}

bool SimulatedCameras::present(CameraPosition position) const {
  std::lock_guard lock(mutex_);
  return cameras_.at(position).present;
}

void SimulatedCameras::setPresent(CameraPosition position, bool present) {
  std::lock_guard lock(mutex_);
  cameras_[position].present = present;
}

bool SimulatedCameras::hasTorch(CameraPosition position) const {
  return position == CameraPosition::Back && present(position);
}

std::optional<CameraLens> SimulatedCameras::lens(CameraPosition position) const {
  std::lock_guard lock(mutex_);
  const auto& camera = cameras_.at(position);
  if (!camera.present) return std::nullopt;
  return camera.lens;
}

void SimulatedCameras::setLens(CameraPosition position, CameraLens lens) {
  std::lock_guard lock(mutex_);
  cameras_[position].lens = lens;
}

void SimulatedCameras::queue(CameraPosition position, CameraPicture picture) {
  std::lock_guard lock(mutex_);
  cameras_[position].pictures.push_back(std::move(picture));
}

size_t SimulatedCameras::queued(CameraPosition position) const {
  std::lock_guard lock(mutex_);
  return cameras_.at(position).pictures.size();
}

bool SimulatedCameras::step(CameraPosition position) {
  CameraPicture picture;
  std::vector<Watcher> watching;
  {
    std::lock_guard lock(mutex_);
    auto& pictures = cameras_[position].pictures;
    if (pictures.empty()) return false;
    picture = std::move(pictures.front());
    pictures.pop_front();
    if (!cameras_[position].present) return true;
    for (const auto& [token, watcher] : watchers_)
      if (watcher.first == position) watching.push_back(watcher.second);
  }
  for (const auto& watcher : watching) watcher(picture);
  return true;
}

int SimulatedCameras::watch(CameraPosition position, Watcher watcher) {
  std::lock_guard lock(mutex_);
  int token = nextToken_++;
  watchers_[token] = {position, std::move(watcher)};
  return token;
}

void SimulatedCameras::unwatch(int token) {
  std::lock_guard lock(mutex_);
  watchers_.erase(token);
}

CameraPermission SimulatedCameras::permission() const {
  std::lock_guard lock(mutex_);
  return permission_;
}

void SimulatedCameras::setPermission(CameraPermission permission) {
  std::lock_guard lock(mutex_);
  permission_ = permission;
}

bool SimulatedCameras::promptAnswer() const {
  std::lock_guard lock(mutex_);
  return promptAnswer_;
}

void SimulatedCameras::setPromptAnswer(bool granted) {
  std::lock_guard lock(mutex_);
  promptAnswer_ = granted;
}

int SimulatedCameras::promptsShown() const {
  std::lock_guard lock(mutex_);
  return promptsShown_;
}

bool SimulatedCameras::askUser() {
  std::lock_guard lock(mutex_);
  ++promptsShown_;
  permission_ = promptAnswer_ ? CameraPermission::Authorized : CameraPermission::Denied;
  return promptAnswer_;
}

bool SimulatedCameras::act(const CameraAction& action) {
  if (!listener_) {
    waiting_.push_back(action);
    return true;
  }
  auto listener = listener_;  // the screen may stop listening while it acts
  return listener(action);
}

int SimulatedCameras::listen(Listener listener) {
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

void SimulatedCameras::stopListening(int token) {
  if (token == listenerToken_) listener_ = nullptr;
}

void SimulatedCameras::reset() {
  {
    std::lock_guard lock(mutex_);
    cameras_ = {{CameraPosition::Back, {}}, {CameraPosition::Front, {}}};
    watchers_.clear();
    permission_ = CameraPermission::NotDetermined;
    promptAnswer_ = true;
    promptsShown_ = 0;
  }
  waiting_.clear();
  listener_ = nullptr;
}
