#pragma once
// An image as image filters see it: a bitmap placed in filter space by an affine transform
// and cut to an optional clip. Filter space keeps the platform's y-up origin (rows of the
// bitmap run top to bottom, so its top row lies at the extent's maximum y). Transforms and
// crops only change the placement; pixels are made when a context renders or a filter needs
// them. Immutable; any thread.
#include <memory>
#include <optional>

#include "platform/graphics/CGGeometry.h"

class CGImage;
struct CVPixelBuffer;

class CIImage {
 public:
  // Null for a null bitmap.
  static std::shared_ptr<CIImage> imageWithCGImage(std::shared_ptr<const CGImage> image);
  // Null when the buffer is smaller than its size says.
  static std::shared_ptr<CIImage> imageWithCVPixelBuffer(const CVPixelBuffer& buffer);
  // The bitmap placed by `transform` (from the bitmap's y-up pixel space), cut to `clip`.
  static std::shared_ptr<CIImage> imageWithBitmap(std::shared_ptr<const CGImage> bitmap,
                                                  const CGAffineTransform& transform,
                                                  std::optional<CGRect> clip = std::nullopt);

  // Where the image has pixels, in filter space; empty (null) when a crop left nothing.
  CGRect extent() const;
  std::shared_ptr<CIImage> imageByApplyingTransform(const CGAffineTransform& transform) const;
  // Turned upright from an EXIF orientation (1 to 8; others change nothing), keeping the
  // extent's origin.
  std::shared_ptr<CIImage> imageByApplyingOrientation(int exifOrientation) const;
  // The transform that imageByApplyingOrientation applies.
  CGAffineTransform imageTransformForOrientation(int exifOrientation) const;
  // This image over `destination` (source-over), on the union of both extents.
  std::shared_ptr<CIImage> imageByCompositingOverImage(const CIImage& destination) const;
  std::shared_ptr<CIImage> imageByCroppingToRect(const CGRect& rect) const;

  // The pixels of `rect` (filter space) at one pixel per unit, or `rect` scaled into
  // width x height pixels; transparent outside the extent. Null for an empty rect.
  std::shared_ptr<CGImage> render(const CGRect& rect) const;
  std::shared_ptr<CGImage> render(const CGRect& rect, int width, int height) const;

  const std::shared_ptr<const CGImage>& bitmap() const { return bitmap_; }
  const CGAffineTransform& transform() const { return transform_; }
  const std::optional<CGRect>& clip() const { return clip_; }

  CIImage(std::shared_ptr<const CGImage> bitmap, const CGAffineTransform& transform, std::optional<CGRect> clip)
      : bitmap_(std::move(bitmap)), transform_(transform), clip_(clip) {}

 private:
  std::shared_ptr<const CGImage> bitmap_;
  CGAffineTransform transform_;
  std::optional<CGRect> clip_;
};
