#pragma once
// Annotations whose coordinate changed since a map view showing them last looked: any thread
// adds (the one that set the coordinate), the map view takes them on the main thread. The
// addresses are only compared with the map view's own annotations, never followed.
#include <mutex>
#include <utility>
#include <vector>

class MapServiceAnnotation;

class MapServiceCoordinateChanges {
 public:
  void add(const MapServiceAnnotation* annotation) {
    std::lock_guard lock(mutex_);
    changed_.push_back(annotation);
  }
  std::vector<const MapServiceAnnotation*> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(changed_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<const MapServiceAnnotation*> changed_;  // guarded by mutex_
};
