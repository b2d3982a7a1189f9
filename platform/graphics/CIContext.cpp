/*
 * Rendering is left to the image itself; the context adds where to draw and at what pixel size.
 * The kind, options and device kept by the makers play no part in the drawing here. Drawing
 * through a context needs a target bound first, and then takes the same path as drawing into a
 * target passed in directly.
 */
#include "platform/graphics/CIContext.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/EAGLContext.h"
#include "platform/graphics/MTLDevice.h"

std::shared_ptr<CIContext> CIContext::contextWithOptions(const CIContextOptions& options) {
  return std::make_shared<CIContext>(Kind::Default, options);
}

std::shared_ptr<CIContext> CIContext::contextWithCGContext(CGContext* context, const CIContextOptions& options) {
  auto made = std::make_shared<CIContext>(Kind::CoreGraphics, options);
  made->cgContext_ = context;
  return made;
}

std::shared_ptr<CIContext> CIContext::contextWithEAGLContext(std::shared_ptr<EAGLContext> context,
                                                             const CIContextOptions& options) {
  auto made = std::make_shared<CIContext>(Kind::EAGL, options);
  made->eaglContext_ = std::move(context);
  return made;
}

std::shared_ptr<CIContext> CIContext::contextWithMTLDevice(std::shared_ptr<MTLDevice> device,
                                                           const CIContextOptions& options) {
  auto made = std::make_shared<CIContext>(Kind::Metal, options);
  made->device_ = std::move(device);
  return made;
}

CIContext::Makers& CIContext::availableMakers() {
  // One shared instance is handed out by reference, so a change made through it is seen by later
  // callers until it is set back.
  static Makers makers;
  return makers;
}

std::shared_ptr<CGImage> CIContext::createCGImage(const CIImage& image, const CGRect& fromRect) const {
  return image.render(fromRect);
}

void CIContext::drawImage(const CIImage& image, const CGRect& inRect, const CGRect& fromRect) const {
  if (cgContext_) drawImage(image, inRect, fromRect, *cgContext_);
}

void CIContext::drawImage(const CIImage& image, const CGRect& inRect, const CGRect& fromRect, CGContext& target) {
  if (CGRectIsEmpty(inRect) || CGRectIsEmpty(fromRect)) return;
  // Rendered at the target's pixel density, so a scaled drawing keeps its detail.
  const double scale = target.scale();
  // The size may be negative in a rectangle, hence the absolute value. A width of 100.4 at scale 2
  // is 200.8, which rounds to 201 pixels.
  const int w = int(std::lround(std::fabs(inRect.size.width) * scale));
  const int h = int(std::lround(std::fabs(inRect.size.height) * scale));
  // A very thin target can round to zero pixels, such as 0.2 units at scale 2, so at least one is
  // asked for.
  auto pixels = image.render(fromRect, std::max(w, 1), std::max(h, 1));
  if (pixels) CGContextDrawImage(target, inRect, *pixels);
}
