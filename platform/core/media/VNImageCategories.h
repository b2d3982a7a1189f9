#pragma once
// The core's picture helpers, as categories on pictures and data: the format sniff, the
// large-picture test and rescale, turning upright, rotating with scaling, cropping and
// encoding. Pure functions over values; any thread. Empty answers mean the work failed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"

class VNImage;

enum VNImageFormat : int64_t {
  VNImageFormatUndefined = -1,
  VNImageFormatJPEG = 0,
  VNImageFormatPNG = 1,
  VNImageFormatTIFF = 2,
  VNImageFormatGIF = 3,
  VNImageFormatWebP = 4,
  VNImageFormatHEIC = 5,
};

// The format the data's first bytes name.
int64_t vn_imageFormat(const std::vector<uint8_t>& data);

// The widest picture the helpers work on at full size.
inline constexpr double VNImageMaxWorkingWidth = 4096;
// Whether the picture is too large to work on at full size (wider than 4096 pixels).
bool shouldCompress(const VNImage& image);
// The picture in `data` decoded straight to `scaleToWidth` pixels wide (never enlarged),
// keeping its aspect ratio and orientation tag.
std::optional<VNImage> imageFromeData(const std::vector<uint8_t>& data, double scaleToWidth);

// The picture with its orientation tag applied to the pixels.
VNImage adjustOrientationUp(const VNImage& image);
// The picture scaled to `zoom` and then turned clockwise by `angle` degrees (0, 90, 180 or
// 270; other angles do not turn it), so 90 and 270 swap the width and the height.
std::optional<VNImage> rotationWithAngle(const VNImage& image, double angle, CGSize withZoom);
// The part of the picture inside `rect`, cut back to the picture's edges; empty when no
// part of it lies inside.
std::optional<VNImage> imageByCroppingToRect(const VNImage& image, CGRect rect);

std::optional<std::vector<uint8_t>> VNImagePNGRepresentation(const VNImage& image);
// `compressionQuality` from 0 (smallest) to 1 (best). Transparent parts turn white.
std::optional<std::vector<uint8_t>> VNImageJPEGRepresentation(const VNImage& image, double compressionQuality);

// Picture data of at most `toMaxSize` bytes: the data itself when it fits, else JPEG at
// falling qualities (0.9 down to 0.1), then at 0.5 scaled down by a quarter at a time; empty
// when the data is no picture or nothing fits.
std::optional<std::vector<uint8_t>> compressImageData(const std::vector<uint8_t>& data, size_t toMaxSize);
