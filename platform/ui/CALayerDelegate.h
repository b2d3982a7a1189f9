#pragma once
// Draws a layer's content for it (a tiled layer asks once per tile). The layer holds its
// delegate weakly. Main thread only.
class CALayer;
class CGContext;

class CALayerDelegate {
 public:
  virtual ~CALayerDelegate() = default;
  virtual void drawLayer(CALayer& layer, CGContext& context) = 0;
};
