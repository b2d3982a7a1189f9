/*
 * Walks a filter and its sub-filters depth first, adding each supported part to one
 * YUVFrameFilter, and gives up on the whole filter at the first part it cannot express.
 */
#include "editor/video/HXYUVFrameFilter.h"

#include <cmath>

#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/filters/HXMutableFilter.h"
#include "platform/graphics/CIFilter.h"
#include "platform/graphics/CIImage.h"
#include "platform/media/YUVFrameFilter.h"

namespace {
// As HXFilter processes: a composite's sub-filters first, then its own overlay, block and
// colour filter.
bool addSteps(const HXFilter& filter, YUVFrameFilter& frames) {
  // A disabled composite leaves out its sub-filters too, and still counts as success.
  if (!filter.enabled()) return true;
  if (const auto* composite = dynamic_cast<const HXMutableFilter*>(&filter))
    for (const auto& sub : composite->subFilters())
      if (sub && !addSteps(*sub, frames)) return false;
  if (const auto& overlay = filter.overlayImage()) {
    if (!overlay->bitmap() || overlay->clip() || !CGAffineTransformIsIdentity(overlay->transform())) return false;
    if (!frames.addOverlay(*overlay->bitmap())) return false;
  }
  if (filter.filterHandle()) return false;
  if (const auto& colour = filter.CIFilter()) {
    if (colour->name() != "CIColorInvert") return false;
    frames.addInvert();
  }
  return true;
}
}  // namespace

std::shared_ptr<YUVFrameFilter> HXYUVFrameFilterForFilter(const HXFilter& filter, CGSize size) {
  // Rounds to whole pixels before the check, so 0.4 becomes 0 and is refused.
  const int width = static_cast<int>(std::lround(size.width)), height = static_cast<int>(std::lround(size.height));
  if (width < 1 || height < 1) return nullptr;
  auto frames = std::make_shared<YUVFrameFilter>(width, height);
  // On failure the steps already added are dropped with the object, so callers never get part of a
  // filter.
  return addSteps(filter, *frames) ? frames : nullptr;
}
