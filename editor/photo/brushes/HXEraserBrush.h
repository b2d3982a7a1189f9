#pragma once
// The eraser: paint strokes whose colour is the plain picture at canvas size, so they cover
// earlier drawings with what lies beneath. Its stroke layers are kept in a weak table in the
// shared brush cache, so that a new pattern recolours every one on the canvas. Its colour
// cannot be set. Main thread only; the load works on a global queue.
#include "editor/photo/brushes/HXBrushPatternLoad.h"
#include "editor/photo/brushes/HXPaintBrush.h"

template <class T>
class NSHashTable;

class HXEraserBrush : public HXPaintBrush {
 public:
  HXEraserBrush();

  std::string className() const override { return "HXEraserBrush"; }
  // The cached pattern; none (a programming error) before it was loaded.
  std::optional<UIColor> lineColor() const override;
  // Refused: a programming error, and the colour stays.
  void setLineColor(std::optional<UIColor> color) override;
  std::shared_ptr<CALayer> createDrawLayerWithPoint(CGPoint point) override;

  static void loadEraserImage(const std::shared_ptr<UIImage>& image, CGSize canvasSize, bool useCache,
                              HXBrushLoadComplete complete);
  static bool eraserBrushCache();
  // The track's pattern goes back into the cache first; the layer joins the weak table.
  static std::shared_ptr<CALayer> drawLayerWithTrackDict(const HXBrushTrack& track);
  // The weak table of eraser layers; null until a load made it.
  static std::shared_ptr<NSHashTable<CALayer>> imageLayers();
};
