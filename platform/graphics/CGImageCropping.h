#pragma once
// Cutting a part out of a bitmap, as the platform's CGImageCreateWithImageInRect does. Pure
// function over immutable bitmaps; any thread.
#include <memory>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

// The pixels of `image` inside `rect` (pixels; fractions widen it to whole pixels), cut back
// to the image's edges; null when no part of the image lies inside.
std::shared_ptr<CGImage> CGImageCreateWithImageInRect(const CGImage& image, CGRect rect);
