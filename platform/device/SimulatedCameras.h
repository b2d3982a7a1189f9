#pragma once
// The phone's cameras and what they see: which cameras it has (back with a torch, front
// without, at the start), and pictures queued per camera position that tests and the host
// step one at a time to the capture sessions watching that camera. Any thread; watchers are
// called on the stepping thread, outside the lock.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

enum class CameraPosition { Back, Front };

// One picture: an encoded image file's bytes (PNG, JPEG, ...), or pixels already in the
// camera's format, four bytes a pixel, blue first.
struct CameraPicture {
  std::vector<uint8_t> encoded;
  int width = 0, height = 0, bytesPerRow = 0;
  std::vector<uint8_t> bgra;
};

class SimulatedCameras {
 public:
  using Watcher = std::function<void(const CameraPicture&)>;

  static SimulatedCameras& current();

  bool present(CameraPosition position) const;
  void setPresent(CameraPosition position, bool present);
  bool hasTorch(CameraPosition position) const;

  void queue(CameraPosition position, CameraPicture picture);
  size_t queued(CameraPosition position) const;
  // Hands the next picture of that camera to its watchers; false when none was queued.
  // A picture no one watches is gone all the same, as a camera's frame is.
  bool step(CameraPosition position);

  int watch(CameraPosition position, Watcher watcher);
  void unwatch(int token);

  // Both cameras present, nothing queued, no watchers.
  void reset();

 private:
  struct Camera {
    bool present = true;
    std::deque<CameraPicture> pictures;
  };
  mutable std::mutex mutex_;
  std::map<CameraPosition, Camera> cameras_{{CameraPosition::Back, {}}, {CameraPosition::Front, {}}};  // guarded by mutex_
  std::map<int, std::pair<CameraPosition, Watcher>> watchers_;  // guarded by mutex_
  int nextToken_ = 1;                                            // guarded by mutex_
};
