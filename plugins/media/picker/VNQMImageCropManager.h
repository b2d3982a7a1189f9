#pragma once
// The preview's crop mode: the dimmed overlay around the crop frame (a rectangle or a disc)
// and the cut of the zoomed picture under it, upright. Class methods only, no state. Main
// thread only (they read views and the screen).
#include <memory>

#include "platform/graphics/CGGeometry.h"

class CGImage;
class UIImage;
class UIImageView;
class UIView;

class VNQMImageCropManager {
 public:
  // Adds to `view`'s layer a black layer at 0.5 opacity over the whole screen but the crop
  // frame, or the disc of the crop width around the container's centre.
  static void overlayClippingWithView(UIView& view, const CGRect& cropRect, const UIView& containerView,
                                      bool needCircleCrop);
  // The picture under the crop frame at the screen's scale, as zoomed and moved on screen;
  // null when the image view shows nothing.
  static std::shared_ptr<UIImage> cropImageView(UIImageView& imageView, const CGRect& rect, double zoomScale,
                                                const UIView& containerView);
  // The source drawn at the view size around the crop's centre under `transform`, into
  // `outputWidth` pixels across with the crop's aspect.
  static std::shared_ptr<CGImage> newTransformedImage(const CGAffineTransform& transform, const CGImage& sourceImage,
                                                      CGSize sourceSize, double outputWidth, CGSize cropSize,
                                                      CGSize imageViewSize);
  // The bitmap at `size` pixels, nearest-pixel resampled.
  static std::shared_ptr<CGImage> newScaledImage(const CGImage& source, CGSize size);
  // The picture clipped to the ellipse of its bounds, at the screen's scale.
  static std::shared_ptr<UIImage> circularClipImage(const std::shared_ptr<UIImage>& image);
};
