#pragma once
// The twelve numbered effects of the media editors (HXFilterEffectType): 0 and any type
// outside 1 to 12 mean no effect. Pure functions; any thread (each call builds a new filter).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HXFilter;
class UIImage;

using HXFilterEffectType = int64_t;

// The display name, the key of the localised title ("Original" outside 1 to 12).
std::string HXFilterNameForEffectType(HXFilterEffectType type);
// The image filter's name; none outside 1 to 12.
std::optional<std::string> HXCIFilterNameForEffectType(HXFilterEffectType type);
std::shared_ptr<HXFilter> HXFilterForEffectType(HXFilterEffectType type);
// The image through the effect; the very same image when the type has no filter.
std::shared_ptr<UIImage> HXFilterImageForEffectType(const std::shared_ptr<UIImage>& image, HXFilterEffectType type);

// A filter for an image filter's name, or for names joined by "|": a composite of the first
// whose sub-filters are the others in order; a later name that names no filter is skipped.
std::shared_ptr<HXFilter> HXFilterForCIFilterNames(const std::string& names);
