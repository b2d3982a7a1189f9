#pragma once
// The image category's scale-to-fit that the photo editor and the camera's and gallery's
// crop results share: a picture redrawn at exactly a size, fitted and centred. It lives
// below both, since the plugins may not include the editor. Pure; any thread.
#include <memory>

#include "platform/graphics/CGGeometry.h"

class UIImage;

// HXME_scaleToFitSize: the receiver when its size in points is `size` already; else an image
// of exactly `size` (points, at the receiver's scale, margins clear) with the picture drawn
// centred and scaled to fit, its drawn width and height rounded. Null without pixels.
std::shared_ptr<UIImage> HXME_scaleToFitSize(const std::shared_ptr<UIImage>& image, CGSize size);
