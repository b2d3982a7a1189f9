#pragma once
// A layer drawn tile by tile: each tile of `tileSize` pixels (contentsScale pixels a unit)
// that lies in the layer's bounds and in the area being drawn is drawn by the delegate
// into a context of its own whose clip bounding box is that tile, cut to the bounds; the
// tiles are then composed. Without a delegate nothing is drawn. Main thread only.
#include <memory>

#include "platform/ui/CALayer.h"
#include "platform/ui/CALayerDelegate.h"

class CATiledLayer : public CALayer {
 public:
  CGSize tileSize() const { return tileSize_; }
  void setTileSize(CGSize size) { tileSize_ = size; }
  // Seconds a new tile takes to fade in; a class-level value, so subclasses override it.
  virtual double fadeDuration() const { return 0.25; }

  void drawInContext(CGContext& context, const CGRect& bounds) override;

 private:
  CGSize tileSize_{256, 256};
};
