/*
 * Paints with a blurred picture held as a pattern colour in the shared brush cache, not in the
 * brush. loadBrushImage fills the entry, lineColor reads it, and a replay puts the track's colour
 * back under the same key first. A load must therefore have finished before a stroke needs the
 * colour.
 */
#include "editor/photo/brushes/HXBlurryBrush.h"

#include "platform/graphics/CIFilter.h"

namespace {
constexpr const char* kBlurryKey = "HXBlurryBrushImageColor";
}  // namespace

HXBlurryBrush::HXBlurryBrush() {
  setLevel(5);
  setLineWidth(25);
}

std::optional<UIColor> HXBlurryBrush::lineColor() const {
  return HXBrushCachedColor(kBlurryKey, "call HXBlurryBrush loadBrushImage:radius:canvasSize:useCache:complete: method.");
}

// The argument is dropped: the colour comes only from the cache entry, so a call just raises the
// error.
void HXBlurryBrush::setLineColor(std::optional<UIColor>) { HXBrushProgrammingError("HXBlurryBrush cann't set line color."); }

void HXBlurryBrush::loadBrushImage(const std::shared_ptr<UIImage>& image, double radius, CGSize canvasSize, bool useCache,
                                 HXBrushLoadComplete complete) {
  HXBrushLoadFilteredPattern(kBlurryKey, image, "CIGaussianBlur", kCIInputRadiusKey, radius, canvasSize, useCache, std::move(complete));
}

bool HXBlurryBrush::blurryBrushCache() { return HXBrushCacheHas(kBlurryKey); }

std::shared_ptr<CALayer> HXBlurryBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  return HXBrushReplayWithCachedColor(kBlurryKey, track);
}
