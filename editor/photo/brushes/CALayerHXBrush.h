#pragma once
// The stacking level the brushes attach to any layer ("HXBrushLayerLevelKey"): a larger
// level lies deeper on a canvas. Kept beside the layer for as long as it lives; a layer that
// never had one reads 0. Main thread only.
#include <cstdint>
#include <memory>

class CALayer;

int64_t hx_level(const std::shared_ptr<CALayer>& layer);
void setHx_level(const std::shared_ptr<CALayer>& layer, int64_t level);
