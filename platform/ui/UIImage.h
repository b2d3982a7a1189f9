#pragma once
// An image as views show it: a bitmap with a scale (pixels per point) and an orientation,
// or an animation of frames with a total duration. Immutable once made; any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"

// UIImageOrientation, as the platform numbers it.
enum class UIImageOrientation : int64_t {
  Up = 0, Down = 1, Left = 2, Right = 3, UpMirrored = 4, DownMirrored = 5, LeftMirrored = 6, RightMirrored = 7
};

// The one mapping between the image orientations and the EXIF numbering (1 to 8) that
// files and CGImage::upright use; EXIF values outside 1..8 read as up.
UIImageOrientation UIImageOrientationFromEXIF(int exifOrientation);
int UIImageOrientationToEXIF(UIImageOrientation orientation);

class CGContext;

class UIImage : public NSObject {
 public:
  // The app's own image of that name in the main bundle ("png" when the name has no
  // extension; the "@3x", then "@2x", then the plain file); null when there is none.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name);
  // Null for data that is not an image. Animated GIF/WebP data gives an animated image.
  static std::shared_ptr<UIImage> imageWithData(const std::vector<uint8_t>& data, double scale = 1);
  // A "@2x"/"@3x" suffix before the extension sets the scale, as the platform does.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
  static std::shared_ptr<UIImage> imageWithCGImage(std::shared_ptr<const ::CGImage> image, double scale = 1,
                                                   UIImageOrientation orientation = UIImageOrientation::Up);
  // Frames shown in turn, `duration` seconds for the whole round; null without frames.
  static std::shared_ptr<UIImage> animatedImageWithImages(const std::vector<std::shared_ptr<UIImage>>& images,
                                                          double duration);

  // In points, turned by the orientation.
  CGSize size() const;
  double scale() const { return scale_; }
  UIImageOrientation imageOrientation() const { return orientation_; }
  std::shared_ptr<const ::CGImage> CGImage() const { return cgImage_; }
  // The pixels as they are meant to be seen (orientation applied).
  std::shared_ptr<const ::CGImage> uprightCGImage() const;
  // Frames of an animated image (empty for a still one) and the whole round's duration.
  const std::vector<std::shared_ptr<UIImage>>& images() const { return images_; }
  double duration() const { return duration_; }
  // Draws the upright picture stretched into the rect of the current drawing context
  // (UIGraphicsGetCurrentContext); nothing without one.
  void drawInRect(const CGRect& rect) const;
  // Per-frame durations as the file gave them (empty for images not decoded from a file).
  const std::vector<double>& frameDurations() const { return frameDurations_; }

  UIImage(std::shared_ptr<const ::CGImage> image, double scale, UIImageOrientation orientation)
      : cgImage_(std::move(image)), scale_(scale > 0 ? scale : 1), orientation_(orientation) {}

 private:
  std::shared_ptr<const ::CGImage> cgImage_;
  double scale_ = 1;
  UIImageOrientation orientation_ = UIImageOrientation::Up;
  std::vector<std::shared_ptr<UIImage>> images_;
  double duration_ = 0;
  std::vector<double> frameDurations_;
};

// Empty for an image without pixels or when encoding fails.
std::vector<uint8_t> UIImagePNGRepresentation(const UIImage& image);
std::vector<uint8_t> UIImageJPEGRepresentation(const UIImage& image, double compressionQuality);
