#pragma once
// Private to platform/graphics: what each filter of CIFilter does to its input image.
#include <array>
#include <memory>

#include "platform/graphics/CIVector.h"

class CIImage;

// out = m * (r, g, b, 1) on straight 0..1 colour, alpha kept; rows of four.
using CIColorMatrix = std::array<double, 12>;
std::shared_ptr<CIImage> CIApplyColorMatrix(const CIImage& image, const CIColorMatrix& matrix);
std::shared_ptr<CIImage> CIApplyInvert(const CIImage& image);
std::shared_ptr<CIImage> CIApplyLinearToSRGB(const CIImage& image);
std::shared_ptr<CIImage> CIApplySRGBToLinear(const CIImage& image);
std::shared_ptr<CIImage> CIApplyMonochrome(const CIImage& image, const CIVector& color, double intensity);
// The eight photo effects by their suffix ("Chrome", "Fade", ...).
std::shared_ptr<CIImage> CIApplyPhotoEffect(const CIImage& image, const char* effect);
// A blur of standard deviation `radius`; the extent grows by three deviations each side.
std::shared_ptr<CIImage> CIApplyGaussianBlur(const CIImage& image, double radius);
// Square cells of `scale` units with a corner at `center`, each the colour at its middle.
std::shared_ptr<CIImage> CIApplyPixellate(const CIImage& image, const CIVector& center, double scale);
