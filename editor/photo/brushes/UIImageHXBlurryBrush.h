#pragma once
// The image operations the media editors share (the platform image class's category
// "HXBlurryBrush"): the splash brushes' pattern images (HXBB_) and the HXME_ family of
// orientation, scaling, cropping, merging and turning. The pattern makers run on a global
// queue during loads; the rest on the main thread. Each returns a new image (or the
// receiver, where said) and leaves its arguments alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/shared/UIImageHXScaleToFit.h"

class CIFilter;
class CIImage;

// Takes the prepared image and answers a configured filter, or null for none.
using HXBBFilterHandler = std::function<std::shared_ptr<CIFilter>(const std::shared_ptr<CIImage>& image)>;

// The picture upright, scaled to `size` (pixels = points), turned by an EXIF orientation
// (1 to 8; 0 none) and filtered, cut to the scaled picture's extent. Null before any
// brush exists (a programming error) or when rendering fails.
std::shared_ptr<UIImage> HXBB_patternGaussianImageWithSize(const UIImage& image, CGSize size, uint32_t orientation,
                                                           const HXBBFilterHandler& handler);
std::shared_ptr<UIImage> HXBB_patternGaussianImageWithSize(const UIImage& image, CGSize size,
                                                           const HXBBFilterHandler& handler);
// The same, mirrored top to bottom (orientation 4) so that it lies upright as a pattern.
std::optional<UIColor> HXBB_patternGaussianColorWithSize(const UIImage& image, CGSize size,
                                                         const HXBBFilterHandler& handler);
// The transform (y-up, in pixels) that turns the bitmap upright.
CGAffineTransform HXBB_preferredTransform(const UIImage& image);
// The same for an orientation in the units of `size`.
CGAffineTransform HXME_exchangeOrientation(UIImageOrientation orientation, CGSize size);

// An upright copy at scale 1; an upright image is returned itself.
std::shared_ptr<UIImage> HXME_fixOrientation(const std::shared_ptr<UIImage>& image);
// `size` scaled to fit (isBoth NO) or fill (YES) the target, rounded up; a zero size stays.
CGSize HXME_scaleImageSizeBySize(CGSize size, CGSize targetSize, bool isBoth);
// An image of exactly `size` with the picture stretched over it (HXME_scaleToFitSize, which
// fits it, is the plugins' shared one); a picture of that size already is returned itself.
std::shared_ptr<UIImage> HXME_scaleToFillSize(const std::shared_ptr<UIImage>& image, CGSize size);
// The part in `rect` (bitmap pixels); the receiver for its own whole rect; null when the
// rect misses the bitmap.
std::shared_ptr<UIImage> HXME_cropInRect(const std::shared_ptr<UIImage>& image, CGRect rect);
// The receiver (or, without one, the first image) with the images drawn over it in order.
std::shared_ptr<UIImage> HXME_mergeimages(const std::shared_ptr<UIImage>& image,
                                          const std::vector<std::shared_ptr<UIImage>>& images);
std::shared_ptr<UIImage> HXME_mergeimages(const std::vector<std::shared_ptr<UIImage>>& images);
// Turned by the angle (clockwise as seen for a positive one) on a canvas that fits it.
std::shared_ptr<UIImage> HXME_imageRotatedByRadians(const UIImage& image, double radians);
// The colour at a point (points); none outside the image.
std::optional<UIColor> colorAtPixel(const UIImage& image, CGPoint point);
// Pixellated in blocks of `level` pixels (0 counts as 1), opaque.
std::shared_ptr<UIImage> HXME_transToMosaicLevel(const UIImage& image, uint64_t level);
// Box-blurred by `level` points and more saturated; null (logged) for a size below 1.
std::shared_ptr<UIImage> HXME_transToBlurLevel(const UIImage& image, uint64_t level);
