#pragma once
// A layer's delegate, held weakly by its layer: draws the layer's content (a tiled layer asks
// once per tile) and answers the action a layer runs for a key. Both are optional: the default
// draws nothing and answers no action (the layer's default). Main thread only.
#include <memory>
#include <string>

class CAAction;
class CALayer;
class CGContext;

class CALayerDelegate {
 public:
  virtual ~CALayerDelegate() = default;
  virtual void drawLayer(CALayer& /*layer*/, CGContext& /*context*/) {}
  virtual std::shared_ptr<CAAction> actionForLayer(CALayer& /*layer*/, const std::string& /*key*/) {
    return nullptr;
  }
};
