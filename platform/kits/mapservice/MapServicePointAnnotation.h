#pragma once
// The kit's plain annotation: a coordinate and a title. Both may be read and written from
// any thread (an app may keep annotations in a tree on its own queue while the map moves
// them); everything else main thread only.
#include <mutex>

#include "platform/kits/mapservice/MapServiceAnnotation.h"
#include "platform/runtime/NSObject.h"

class MapServicePointAnnotation : public NSObject, public MapServiceAnnotation {
 public:
  CLLocationCoordinate2D coordinate() const override {
    std::lock_guard lock(mutex_);
    return coordinate_;
  }
  void setCoordinate(CLLocationCoordinate2D coordinate) {
    std::lock_guard lock(mutex_);
    coordinate_ = coordinate;
  }
  std::string title() const override {
    std::lock_guard lock(mutex_);
    return title_;
  }
  void setTitle(std::string title) {
    std::lock_guard lock(mutex_);
    title_ = std::move(title);
  }

 private:
  mutable std::mutex mutex_;
  CLLocationCoordinate2D coordinate_;  // guarded by mutex_
  std::string title_;                  // guarded by mutex_
};
