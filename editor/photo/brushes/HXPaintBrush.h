#pragma once
// The plain pen: one shape layer per stroke whose path follows the finger through the
// mid-points of its samples. Also the base of the pens and image brushes that only change
// where the colour comes from (chalk, marker, blur, mosaic, eraser). Main thread only; the
// canvas owns the layers, the brush points at the current one weakly.
#include <memory>
#include <optional>

#include "editor/photo/brushes/HXBrush.h"

class HXPaintBrush : public HXBrush {
 public:
  HXPaintBrush() = default;

  std::string className() const override { return "HXPaintBrush"; }
  virtual std::optional<UIColor> lineColor() const { return lineColor_; }
  virtual void setLineColor(std::optional<UIColor> color) { lineColor_ = std::move(color); }

  std::shared_ptr<CALayer> createDrawLayerWithPoint(CGPoint point) override;
  void addPoint(CGPoint point) override;
  std::optional<HXBrushTrack> allTracks() const override;
  static std::shared_ptr<CALayer> drawLayerWithTrackDict(const HXBrushTrack& track);

  const std::optional<UIBezierPath>& TEST_path() const { return path_; }

 protected:
  using ShapeMaker = std::shared_ptr<CAShapeLayer> (*)(const std::optional<UIBezierPath>& path, double lineWidth,
                                                      std::optional<UIColor> strokeColor);
  // The kind's shape layer maker (the class operation createShapeLayerWithPath:...).
  virtual ShapeMaker shapeMaker() const { return &HXBrush::createShapeLayerWithPath; }
  // A paint-family track drawn again with the kind's shape layer.
  static std::shared_ptr<CALayer> replay(const HXBrushTrack& track, ShapeMaker maker);

 private:
  std::optional<UIColor> lineColor_ = UIColor::redColor();
  std::optional<UIBezierPath> path_;
  std::weak_ptr<CAShapeLayer> layer_;
};
