#include "platform/device/SimulatedCameras.h"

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

void SimulatedCameras::reset() {
  std::lock_guard lock(mutex_);
  cameras_ = {{CameraPosition::Back, {}}, {CameraPosition::Front, {}}};
  watchers_.clear();
}
