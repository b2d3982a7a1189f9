#pragma once
// The kit's plain annotation: a coordinate and a title. Both may be read and written from
// any thread (an app may keep annotations in a tree on its own queue while the map moves
// them), and so may a map view's listening for the coordinate's changes; everything else
// main thread only.
#include <memory>
#include <mutex>

#include "platform/kits/mapservice/MapServiceAnnotation.h"
#include "platform/kits/mapservice/MapServiceCoordinateChanges.h"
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
    if (auto changes = changes_.lock()) changes->add(this);
  }
  // One listener hears of each coordinate change: the first map view showing the annotation.
  // Answers whether `changes` is that listener now.
  bool listenForCoordinateChanges(const std::shared_ptr<MapServiceCoordinateChanges>& changes) {
    std::lock_guard lock(mutex_);
    auto current = changes_.lock();
    if (current && current != changes) return false;
    changes_ = changes;
    return true;
  }
  void stopListeningForCoordinateChanges(const MapServiceCoordinateChanges* changes) {
    std::lock_guard lock(mutex_);
    if (changes_.lock().get() == changes) changes_.reset();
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
  std::weak_ptr<MapServiceCoordinateChanges> changes_;  // guarded by mutex_
};
