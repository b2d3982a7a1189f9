/*
 * Fills and reads the brush cache for brushes that paint with a processed picture. A load answers
 * at once on a cache hit or a missing picture; otherwise it builds the entry on a background queue
 * and returns to the main queue to store it and report. The filtered pattern is one such build
 * step, and the remaining functions read an entry or restore it from a track.
 */
#include "editor/photo/brushes/HXBrushPatternLoad.h"

#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXBrushTrack.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/brushes/UIImageHXBlurryBrush.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CIFilter.h"

namespace {
constexpr long kDispatchQueuePriorityLow = -2;
}  // namespace

void HXBrushLoadCacheEntry(const std::string& key, const std::shared_ptr<UIImage>& image, bool useCache,
                           std::function<std::any()> make, std::function<void(const std::any& entry)> stored,
                           HXBrushLoadComplete complete) {
  auto cache = HXBrushCache::share();
  // Removal comes before the lookup so that the lookup misses and a rebuild follows. The old entry
  // is gone even if the rebuild then fails or there is no picture.
  if (!useCache) cache->removeObjectForKey(key);
  if (cache->objectForKey(key).has_value()) {
    // On a hit neither make nor stored runs; only the completion is called.
    if (complete) complete(true);
    return;
  }
  if (!image) {
    if (complete) complete(false);
    return;
  }
  DispatchQueue::global(kDispatchQueuePriorityLow)->async([key, make = std::move(make), stored = std::move(stored),
                                                           complete = std::move(complete)] {
    // Runs off the main thread, so make should work from what it captured and leave the cache
    // alone.
    auto entry = make();
    DispatchQueue::main()->async([key, entry = std::move(entry), stored, complete] {
      // The cache is fetched again because free() may have replaced it while make ran. Storing
      // comes before both callbacks, so they can already read the entry.
      if (entry.has_value()) HXBrushCache::share()->setForceObject(entry, key);
      if (stored) stored(entry);
      if (complete) complete(entry.has_value());
    });
  });
}

void HXBrushLoadFilteredPattern(const std::string& key, const std::shared_ptr<UIImage>& image,
                                const std::string& filterName, const std::string& parameterKey, double value,
                                CGSize canvasSize, bool useCache, HXBrushLoadComplete complete) {
  auto make = [image, filterName, parameterKey, value, canvasSize]() -> std::any {
    auto handler = [&](const std::shared_ptr<CIImage>& input) {
      auto filter = CIFilter::filterWithName(filterName);
      if (!filter) return filter;
      // Defaults go in first; set later, they could overwrite the input image or the parameter.
      filter->setDefaults();
      filter->setValue(input, kCIInputImageKey);
      filter->setValue(value, parameterKey);
      return filter;
    };
    auto color = HXBB_patternGaussianColorWithSize(*image, canvasSize, handler);
    // An empty colour becomes an empty any, which the loader takes as failure and does not store.
    return color ? std::any(*color) : std::any();
  };
  HXBrushLoadCacheEntry(key, image, useCache, make, nullptr, std::move(complete));
}

std::optional<UIColor> HXBrushCachedColor(const std::string& key, const std::string& missing) {
  auto entry = HXBrushCache::share()->objectForKey(key);
  // The cast also fails for an entry of another type, which is then reported just like a missing
  // one.
  if (auto* color = std::any_cast<UIColor>(&entry)) return *color;
  HXBrushProgrammingError(missing);
  return std::nullopt;
}

bool HXBrushCacheHas(const std::string& key) { return HXBrushCache::share()->objectForKey(key).has_value(); }

std::shared_ptr<CALayer> HXBrushReplayWithCachedColor(const std::string& key, const HXBrushTrack& track) {
  // This replaces the shared entry, so later reads of the key get the track's colour too. A track
  // without a colour leaves the entry as it was.
  if (track.paintLineColor) HXBrushCache::share()->setForceObject(*track.paintLineColor, key);
  return HXPaintBrush::drawLayerWithTrackDict(track);
}
