/*
 * Feeds one cached pattern to the inherited paint strokes: a load fills the entry under a single
 * key, and colour lookup, cache query and replay all use that key. A load must have succeeded
 * before the first touch-down, since without a colour the base class makes no layer.
 */
#include "editor/photo/brushes/HXMosaicBrush.h"

#include "platform/graphics/CIFilter.h"

namespace {
constexpr const char* kMosaicKey = "HXMosaicBrushImageColor";
}  // namespace

HXMosaicBrush::HXMosaicBrush() {
  setLevel(5);
  setLineWidth(25);
}

std::optional<UIColor> HXMosaicBrush::lineColor() const {
  return HXBrushCachedColor(kMosaicKey, "call HXMosaicBrush loadBrushImage:scale:canvasSize:useCache:complete: method.");
}

void HXMosaicBrush::setLineColor(std::optional<UIColor>) { HXBrushProgrammingError("HXMosaicBrush cann't set line color."); }

void HXMosaicBrush::loadBrushImage(const std::shared_ptr<UIImage>& image, double scale, CGSize canvasSize, bool useCache,
                                 HXBrushLoadComplete complete) {
  HXBrushLoadFilteredPattern(kMosaicKey, image, "CIPixellate", kCIInputScaleKey, scale, canvasSize, useCache, std::move(complete));
}

bool HXMosaicBrush::mosaicBrushCache() { return HXBrushCacheHas(kMosaicKey); }

std::shared_ptr<CALayer> HXMosaicBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  return HXBrushReplayWithCachedColor(kMosaicKey, track);
}
