#pragma once
// The video export's frame filter as steps on video-range 4:2:0 frames (YUVFrameFilter),
// so the colour filter and the burnt-in drawing work on the pixels the writer encodes.
// Any thread that owns the filter.
#include <memory>

#include "platform/graphics/CGGeometry.h"

class HXFilter;
class YUVFrameFilter;

// The filter's steps in the order it runs them, for frames of `size`; null when one has no
// such form (a colour filter other than the inversion, a block, or an overlay that is not a
// picture of exactly the frame's size at its origin). A disabled or empty filter gives no
// steps.
std::shared_ptr<YUVFrameFilter> HXYUVFrameFilterForFilter(const HXFilter& filter, CGSize size);
