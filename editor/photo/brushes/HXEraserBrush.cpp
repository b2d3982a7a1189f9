/*
 * Draws paint strokes with a pattern colour that is looked up in the shared brush cache instead of
 * being stored in the brush. A load puts the pattern there, together with a weak table of eraser
 * layers. Live strokes and replayed ones both enter their layer in that table, so a later load can
 * find and recolour them. While no table exists, new layers are simply not recorded.
 */
#include "editor/photo/brushes/HXEraserBrush.h"

#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/UIImageHXBlurryBrush.h"
#include "platform/foundation/NSHashTable.h"
#include "platform/ui/CAShapeLayer.h"

namespace {
constexpr const char* kColorKey = "HXEraserBrushImageColor";
constexpr const char* kLayersKey = "HXEraserBrushImageLayers";

void remember(const std::shared_ptr<CALayer>& layer) {
  if (auto table = HXEraserBrush::imageLayers()) table->addObject(layer);
}
}  // namespace

// Four wider than the inherited width: 5 becomes 9.
HXEraserBrush::HXEraserBrush() { setLineWidth(lineWidth() + 4); }

std::shared_ptr<NSHashTable<CALayer>> HXEraserBrush::imageLayers() {
  auto entry = HXBrushCache::share()->objectForKey(kLayersKey);
  // The pointer form of any_cast gives null for an empty entry or another type instead of
  // throwing, so a missing table comes out as null.
  auto* table = std::any_cast<std::shared_ptr<NSHashTable<CALayer>>>(&entry);
  return table ? *table : nullptr;
}

std::optional<UIColor> HXEraserBrush::lineColor() const {
  return HXBrushCachedColor(kColorKey, "call HXEraserBrush loadBrushImage:radius:canvasSize:useCache:complete: method.");
}

void HXEraserBrush::setLineColor(std::optional<UIColor>) { HXBrushProgrammingError("HXEraserBrush cann't set line color."); }

std::shared_ptr<CALayer> HXEraserBrush::createDrawLayerWithPoint(CGPoint point) {
  auto layer = HXPaintBrush::createDrawLayerWithPoint(point);
  if (layer) remember(layer);
  return layer;
}

std::shared_ptr<CALayer> HXEraserBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  auto layer = HXBrushReplayWithCachedColor(kColorKey, track);
  if (layer) remember(layer);
  return layer;
}

void HXEraserBrush::loadEraserImage(const std::shared_ptr<UIImage>& image, CGSize canvasSize, bool useCache,
                                    HXBrushLoadComplete complete) {
  // Made only when absent: a fresh table would forget the layers already on a canvas, and they
  // would keep the old pattern.
  if (!imageLayers())
    HXBrushCache::share()->setForceObject(NSHashTable<CALayer>::weakObjectsHashTable(), kLayersKey);
  // Holds the picture by shared pointer, so it outlives the caller's own reference. An empty
  // result stands for a pattern that could not be made.
  auto make = [image, canvasSize]() -> std::any {
    auto color = HXBB_patternGaussianColorWithSize(*image, canvasSize, nullptr);
    return color ? std::any(*color) : std::any();
  };
  // Every eraser stroke on a canvas takes the new pattern (none when none came out).
  auto recolour = [](const std::any& entry) {
    const auto* color = std::any_cast<UIColor>(&entry);
    auto table = imageLayers();
    if (!table) return;
    for (const auto& layer : table->allObjects())
      if (auto shape = std::dynamic_pointer_cast<CAShapeLayer>(layer))
        shape->setStrokeColor(color ? std::optional<UIColor>(*color) : std::nullopt);
  };
  HXBrushLoadCacheEntry(kColorKey, image, useCache, make, recolour, std::move(complete));
}

bool HXEraserBrush::eraserBrushCache() { return HXBrushCacheHas(kColorKey); }
