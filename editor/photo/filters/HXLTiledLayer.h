#pragma once
// The large-image view's layer: a tiled layer whose tiles appear at once, without a fade.
// Main thread only.
#include "platform/ui/CATiledLayer.h"

class HXLTiledLayer : public CATiledLayer {
 public:
  double fadeDuration() const override { return 0; }
};
