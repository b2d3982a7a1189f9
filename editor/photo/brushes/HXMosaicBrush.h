#pragma once
// A splash brush: paint strokes whose colour is a pixellated copy of the picture at canvas size,
// as a pattern kept in the shared brush cache, so a stroke shows the processed picture in
// place. Its colour cannot be set. Main thread only; the load works on a global queue.
#include "editor/photo/brushes/HXBrushPatternLoad.h"
#include "editor/photo/brushes/HXPaintBrush.h"

class HXMosaicBrush : public HXPaintBrush {
 public:
  HXMosaicBrush();

  std::string className() const override { return "HXMosaicBrush"; }
  // The cached pattern; none (a programming error) before it was loaded.
  std::optional<UIColor> lineColor() const override;
  // Refused: a programming error, and the colour stays.
  void setLineColor(std::optional<UIColor> color) override;

  // Prepares the pattern of `image` at `canvasSize` with the filter's scale.
  static void loadBrushImage(const std::shared_ptr<UIImage>& image, double scale, CGSize canvasSize, bool useCache,
                             HXBrushLoadComplete complete);
  static bool mosaicBrushCache();
  // The track's pattern goes back into the cache first.
  static std::shared_ptr<CALayer> drawLayerWithTrackDict(const HXBrushTrack& track);
};
