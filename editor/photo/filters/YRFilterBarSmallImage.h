#pragma once
// The small copy of a picture that the filter bar's thumbnails are made from: at most
// 100 x the screen scale wide (never wider than the picture), the picture's aspect kept and
// at least one pixel high, at scale 1. Pure; any thread (the editors make it on the bar's
// queue, so the caller reads the screen scale).
#include <memory>

class UIImage;

// Null without a picture or for one of no width or height.
std::shared_ptr<UIImage> YRFilterBarSmallImage(const std::shared_ptr<UIImage>& image, double screenScale);
