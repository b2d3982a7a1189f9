#pragma once
// The outlined pen: per stroke a container holding two shape layers of the same smoothed
// path, the wider outline beneath the core. Main thread only; the canvas owns the layers,
// the brush points at the current ones weakly.
#include <memory>
#include <optional>

#include "editor/photo/brushes/HXBrush.h"

class HXHighlightBrush : public HXBrush {
 public:
  HXHighlightBrush();

  std::string className() const override { return "HXHighlightBrush"; }
  std::optional<UIColor> outerLineColor() const { return outerLineColor_; }
  void setOuterLineColor(std::optional<UIColor> color) { outerLineColor_ = std::move(color); }
  // Set once from the first width; not recomputed when the width changes.
  double outerLineWidth() const { return outerLineWidth_; }
  void setOuterLineWidth(double width) { outerLineWidth_ = width; }
  std::optional<UIColor> lineColor() const { return lineColor_; }
  void setLineColor(std::optional<UIColor> color) { lineColor_ = std::move(color); }

  std::shared_ptr<CALayer> createDrawLayerWithPoint(CGPoint point) override;
  void addPoint(CGPoint point) override;
  std::optional<HXBrushTrack> allTracks() const override;
  static std::shared_ptr<CALayer> drawLayerWithTrackDict(const HXBrushTrack& track);

 private:
  // The container of the outline (`outerWidth` wide) under the core (`width` wide).
  static std::shared_ptr<CALayer> createContainer(const UIBezierPath& path, double width, const UIColor& color,
                                                  double outerWidth, const UIColor& outerColor);

  std::optional<UIColor> outerLineColor_ = UIColor::redColor();
  double outerLineWidth_ = 0;
  std::optional<UIColor> lineColor_ = UIColor::whiteColor();
  std::weak_ptr<CALayer> layer_;
  std::optional<UIBezierPath> path_;
  std::weak_ptr<CAShapeLayer> innerLayer_, outerLayer_;
};
