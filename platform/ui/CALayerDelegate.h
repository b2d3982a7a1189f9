#pragma once
// A layer's delegate: answers the action a layer runs for a key (none: the layer's default).
// Main thread only.
#include <memory>
#include <string>

class CAAction;
class CALayer;

class CALayerDelegate {
 public:
  virtual ~CALayerDelegate() = default;
  virtual std::shared_ptr<CAAction> actionForLayer(CALayer& layer, const std::string& key) = 0;
};
