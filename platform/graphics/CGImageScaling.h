#pragma once
// Redrawing a bitmap at another size, as drawing it into a bitmap context of that size does:
// the whole image at exactly width x height pixels, smaller or larger, resampled by the image
// library with its alpha kept. Pure function over immutable bitmaps; any thread.
#include <memory>

#include "platform/graphics/CGImage.h"

// Null for a size below one pixel or when the image library fails.
std::shared_ptr<CGImage> CGImageCreateScaled(const CGImage& image, int width, int height);
