#pragma once
// What the camera does to a photo before the page gets it: resized by the option's
// resolution (longest side 1280, 960 or 640, smaller photos enlarged; else only turned
// upright), shrunk to a shorter side of 1080 at JPEG 0.5 unless the page takes originals
// only, then written as PNG or JPEG (the encoder's default quality). Pure functions over
// immutable images and one file write; any thread, blocking.
#include <cstdint>
#include <memory>
#include <string>

class UIImage;
struct ZPCameraOption;

// The longest side a resolution asks for: 1280 for 4, 960 for 5, 640 for 3; 0 keeps the size.
double cameraPhotoLongestSide(int64_t resolution);
// The photo as the page gets it; null when it has no pixels.
std::shared_ptr<UIImage> cameraPhoto(const std::shared_ptr<UIImage>& original, const ZPCameraOption& options);
// cameraPhoto written to `path`; false when there are no pixels or the file cannot be written.
bool writeCameraPhoto(const std::shared_ptr<UIImage>& original, const ZPCameraOption& options, const std::string& path);
