#pragma once
// Writing an image file, as the platform's image destination does: images of one type (PNG
// or JPEG, by type identifier) added with optional properties, then written when finalised
// (aside first, moved into place when complete). Only the first image is kept: these types
// hold one. A JPEG added without a lossy-compression quality is written at
// kCGImageDestinationDefaultJPEGQuality. One thread at a time; the caller owns it.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/CGImage.h"

inline constexpr const char* kUTTypePNG = "public.png";
inline constexpr const char* kUTTypeJPEG = "public.jpeg";
// The quality the encoder uses when the properties name none.
inline constexpr double kCGImageDestinationDefaultJPEGQuality = 0.8;

// The properties of an added image (kCGImageDestinationLossyCompressionQuality, 0 to 1).
struct CGImageDestinationProperties {
  std::optional<double> lossyCompressionQuality;
};

struct CGImageDestination {
  std::string path;
  std::string type;
  std::shared_ptr<const CGImage> image;
  CGImageDestinationProperties properties;
};

// Null for a type it cannot write or an empty path.
std::shared_ptr<CGImageDestination> CGImageDestinationCreateWithURL(const std::string& path, const std::string& type,
                                                                    size_t count);
void CGImageDestinationAddImage(CGImageDestination& destination, std::shared_ptr<const CGImage> image,
                                const std::optional<CGImageDestinationProperties>& properties);
// Encodes and writes the image; false when there is none, encoding fails or the file cannot
// be written (then nothing is left at the path).
bool CGImageDestinationFinalize(CGImageDestination& destination);
