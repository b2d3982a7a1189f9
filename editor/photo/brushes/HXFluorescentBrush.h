#pragma once
// The translucent marker: a paint stroke at half opacity with square ends, kept on replay.
// Main thread only.
#include "editor/photo/brushes/HXPaintBrush.h"

class HXFluorescentBrush : public HXPaintBrush {
 public:
  HXFluorescentBrush();

  std::string className() const override { return "HXFluorescentBrush"; }
  // Stores the colour at alpha 0.5.
  void setLineColor(std::optional<UIColor> color) override;
  // The base shape layer with a square cap.
  static std::shared_ptr<CAShapeLayer> createShapeLayerWithPath(const std::optional<UIBezierPath>& path,
                                                                double lineWidth, std::optional<UIColor> strokeColor);
  static std::shared_ptr<CALayer> drawLayerWithTrackDict(const HXBrushTrack& track);

 protected:
  ShapeMaker shapeMaker() const override { return &HXFluorescentBrush::createShapeLayerWithPath; }
};
