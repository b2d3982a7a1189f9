#pragma once
// Shrinking large photos before they are written, as class operations on the image class:
// a photo whose sides are both at least 1080 points is redrawn with its shorter side at
// 1080, keeping its aspect ratio, and can be re-encoded as JPEG at a quality. Sizes are in
// points; redrawn images have scale 1, so their pixels equal their points. Pure functions
// over immutable images; any thread. Null or empty answers mean the image had no pixels.
#include <cstdint>
#include <memory>
#include <vector>

class UIImage;

// The shorter side at which imageWithOriginalImage redraws a photo.
inline constexpr double kUIImageDownScalingShortSide = 1080;

// Redrawn so the shorter side is 1080 when both sides are at least 1080; else the image itself.
std::shared_ptr<UIImage> imageWithOriginalImage(const std::shared_ptr<UIImage>& image);
// imageCompressWithImage:targetHeight:targetWidth: the image drawn upright into a bitmap of
// width x height at scale 1.
std::shared_ptr<UIImage> imageCompressWithImage(const UIImage& image, double targetHeight, double targetWidth);
// imageWithOriginalImage's result encoded as JPEG at `quality` (0 to 1) and decoded again.
std::shared_ptr<UIImage> imageWithOriginalImage(const std::shared_ptr<UIImage>& image, double quality);
// The JPEG data of imageWithOriginalImage's result at `quality`.
std::vector<uint8_t> dataWithOriginalImage(const std::shared_ptr<UIImage>& image, double quality);
// dataWithOriginalImage of the first picture in encoded bytes (as decoded at scale 1), read
// once: upright and straight at the redrawn size (a JPEG decodes at a fraction of its size),
// then encoded once. Empty for bytes that hold no picture.
std::vector<uint8_t> dataWithOriginalData(const std::vector<uint8_t>& data, double quality);
