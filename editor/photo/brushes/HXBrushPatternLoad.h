#pragma once
// What the image brushes share about their pictures in the brush cache: loading an entry
// made from the picture (off the main thread, stored from the main queue), reading a cached
// pattern colour, and putting a track's colour back before a replay. Main thread only,
// except the `make` step of a load.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"

class CALayer;
class UIImage;
struct HXBrushTrack;

using HXBrushLoadComplete = std::function<void(bool loaded)>;

// use-cache NO drops the entry first; a cached entry answers YES at once, and no picture NO
// at once. Otherwise `make` runs on a global queue of low priority; on the main queue its
// result (when there is one) becomes the forced entry `key`, `stored` sees it (empty when
// none came out) and the completion hears whether one did. The completion, when given, is
// called exactly once.
void HXBrushLoadCacheEntry(const std::string& key, const std::shared_ptr<UIImage>& image, bool useCache,
                           std::function<std::any()> make, std::function<void(const std::any& entry)> stored,
                           HXBrushLoadComplete complete);
// The splash pattern: the picture at canvas size through the named filter, its one
// parameter set to `value`, as a pattern colour loaded as above.
void HXBrushLoadFilteredPattern(const std::string& key, const std::shared_ptr<UIImage>& image,
                                const std::string& filterName, const std::string& parameterKey, double value,
                                CGSize canvasSize, bool useCache, HXBrushLoadComplete complete);
// The pattern colour cached under `key`; none (with the programming error `missing`) when
// it was not loaded.
std::optional<UIColor> HXBrushCachedColor(const std::string& key, const std::string& missing);
// Whether the cache has `key`.
bool HXBrushCacheHas(const std::string& key);
// A paint-family track drawn again after its colour went back into the cache as `key`.
std::shared_ptr<CALayer> HXBrushReplayWithCachedColor(const std::string& key, const HXBrushTrack& track);
