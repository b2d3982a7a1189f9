#pragma once
// A ground overlay of the map component: the kit's ground overlay with the page's id, its
// stacking order and whether it shows. Main thread only.
#include <cstdint>
#include <string>

#include "platform/kits/mapservice/MapServiceGroundOverlay.h"

class VNAMapGroundOverlay : public MapServiceGroundOverlay {
 public:
  using MapServiceGroundOverlay::MapServiceGroundOverlay;
  const std::string& _id() const { return id_; }
  void set_id(std::string id) { id_ = std::move(id); }
  uint64_t zIndex() const { return zIndex_; }
  void setZIndex(uint64_t zIndex) { zIndex_ = zIndex; }
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  bool isDrawn() const override { return visible_; }

 private:
  std::string id_;
  uint64_t zIndex_ = 0;
  bool visible_ = true;
};
