#pragma once
// The kit's ground overlay: a picture laid over a rectangle of coordinates (south-west and
// north-east corners), drawn by its renderer at the renderer's alpha. Main thread only.
#include <memory>

#include "platform/kits/mapservice/MapServiceOverlay.h"

class UIImage;

class MapServiceGroundOverlay : public MapServiceOverlay {
 public:
  MapServiceGroundOverlay(CLLocationCoordinate2D southWest, CLLocationCoordinate2D northEast,
                          std::shared_ptr<UIImage> icon)
      : southWest_(southWest), northEast_(northEast), icon_(std::move(icon)) {}
  // groundOverlayWithBounds:icon:
  static std::shared_ptr<MapServiceGroundOverlay> groundOverlayWithBounds(CLLocationCoordinate2D southWest,
                                                                          CLLocationCoordinate2D northEast,
                                                                          std::shared_ptr<UIImage> icon) {
    return std::make_shared<MapServiceGroundOverlay>(southWest, northEast, std::move(icon));
  }
  CLLocationCoordinate2D southWest() const { return southWest_; }
  CLLocationCoordinate2D northEast() const { return northEast_; }
  std::shared_ptr<UIImage> icon() const { return icon_; }
  void setIcon(std::shared_ptr<UIImage> icon) { icon_ = std::move(icon); }
  void setBounds(CLLocationCoordinate2D southWest, CLLocationCoordinate2D northEast) {
    southWest_ = southWest, northEast_ = northEast;
  }
  // The picture's opacity, beside the renderer's.
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) { alpha_ = alpha; }
  // Whether the map draws it at all.
  virtual bool isDrawn() const { return true; }
  // The corners, north-west first, clockwise.
  std::vector<CLLocationCoordinate2D> coordinates() const override {
    return {{northEast_.latitude, southWest_.longitude}, northEast_, {southWest_.latitude, northEast_.longitude}, southWest_};
  }

 private:
  CLLocationCoordinate2D southWest_, northEast_;
  std::shared_ptr<UIImage> icon_;
  double alpha_ = 1;
};
