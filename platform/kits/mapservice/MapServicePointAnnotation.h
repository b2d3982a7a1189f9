#pragma once
// The kit's plain annotation: a coordinate and a title. Main thread only.
#include "platform/kits/mapservice/MapServiceAnnotation.h"
#include "platform/runtime/NSObject.h"

class MapServicePointAnnotation : public NSObject, public MapServiceAnnotation {
 public:
  CLLocationCoordinate2D coordinate() const override { return coordinate_; }
  void setCoordinate(CLLocationCoordinate2D coordinate) { coordinate_ = coordinate; }
  std::string title() const override { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

 private:
  CLLocationCoordinate2D coordinate_;
  std::string title_;
};
