/*
 * Shows a Core Image picture on the surface that suits its filter context: an OpenGL ES, Metal,
 * tiled or plain subview, or the view's own drawRect. A new picture or sample buffer is stored and
 * setNeedsDisplay is called; the context and its subview are made on demand by
 * loadContextIfNeeded. Every drawing path gets its picture from renderedCIImageInRect, which takes
 * in a pending sample buffer, applies the orientation and fits the result to a rectangle.
 * setContext and unloadContext keep context and surface in step, so at most one surface exists at
 * a time.
 */
#include "editor/photo/filters/HXContextImageView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/photo/filters/HXContext.h"
#include "editor/photo/filters/HXLView.h"
#include "editor/photo/filters/HXSampleBufferHolder.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/EAGLContext.h"
#include "platform/graphics/MTLDevice.h"
#include "platform/media/CMSampleBuffer.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {
// Turns points into pixels: with k = 2, a 100 by 50 rectangle at (10, 5) becomes 200 by 100 at
// (20, 10).
CGRect scaled(const CGRect& r, double k) {
  return CGRectMake(r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k);
}
}  // namespace

HXContextImageView::HXContextImageView() : HXContextImageView(CGRectZero) {}

HXContextImageView::HXContextImageView(const CGRect& frame)
    : UIView(frame),
      sampleBufferHolder_(std::make_shared<HXSampleBufferHolder>()),
      contentScaleFactor_(UIScreen::mainScreen().scale()) {
  setBackgroundColor(UIColor::clearColor());
}

HXContextImageView::~HXContextImageView() { unloadContext(); }

void HXContextImageView::setImageByUIImage(const std::shared_ptr<UIImage>& image) {
  if (!image) {
    setCIImage(nullptr);
    return;
  }
  // The transform must be in place before setCIImage, which can render at once on a tiled or plain
  // surface. setCIImage itself leaves the transform as it was.
  preferredTransform_ = preferredCIImageTransformFromUIImage(*image);
  setCIImage(::CIImage::imageWithCGImage(image->CGImage()));
}

void HXContextImageView::setCIImage(std::shared_ptr<::CIImage> image) {
  ciImage_ = std::move(image);
  // May fail for the drawing-context type outside a drawing pass; the picture is kept and drawRect
  // tries again.
  if (ciImage_) loadContextIfNeeded();
  setNeedsDisplay();
}

void HXContextImageView::setImageBySampleBuffer(std::shared_ptr<const CMSampleBuffer> buffer) {
  // The buffer is not converted here but when something next asks for the picture or its size.
  sampleBufferHolder_->setSampleBuffer(std::move(buffer));
  setNeedsDisplay();
}

void HXContextImageView::setContextType(int64_t type) {
  if (type == contextType_) return;
  // Drops the old context and its surface. The next picture or draw makes one of the new type, as
  // loadContextIfNeeded does nothing while a context exists.
  setContext(nullptr);
  contextType_ = type;
}

void HXContextImageView::setContentView(const std::shared_ptr<UIView>& view) {
  contentView_ = view;
  // Moves an existing OpenGL ES surface to the bottom of the content view. A surface made later is
  // put there by setContext.
  if (auto glk = glkView_.lock(); glk && view) view->insertSubview(glk, 0);
  setNeedsLayout();
  setNeedsDisplay();
}

bool HXContextImageView::loadContextIfNeeded() {
  if (context_) return true;
  const int64_t type = contextType_ != HXContextTypeAuto ? contextType_ : HXContext::suggestedContextType();
  HXContextOptions options;
  if (type == HXContextTypeCoreGraphics) {
    options.CGContext = UIGraphicsGetCurrentContext();
    // There is a current drawing context just during a drawing pass, so a call from elsewhere
    // answers false and leaves the view without a context.
    if (!options.CGContext) return false;
  }
  auto context = HXContext::contextWithType(type, &options);
  if (!context) return false;
  setContext(std::move(context));
  // Tests the member and not the local result, since setContext can refuse a type and leave the
  // view empty.
  return context_ != nullptr;
}

// Replaces the context and builds its matching surface. The superview owns the surface and this
// view refers to it weakly, so removing it in unloadContext is enough to let it go. A null context
// just unloads.
void HXContextImageView::setContext(std::shared_ptr<HXContext> context) {
  unloadContext();
  if (context) {
    const CGRect b = bounds();
    switch (context->type()) {
      case HXContextTypeMetal: {
        commandQueue_ = context->MTLDevice()->newCommandQueue();
        auto view = std::make_shared<::MTKView>(b, context->MTLDevice());
        view->setClearColor({0, 0, 0, 0});
        view->setContentScaleFactor(contentScaleFactor_);
        view->setDelegate(selfAs<HXContextImageView>());
        view->setOpaque(false);
        // Together with the paused state this stops the timed redraw loop: the Metal view draws
        // when setNeedsDisplay asks for it.
        view->setEnableSetNeedsDisplay(true);
        view->setPaused(true);
        // Core Image may write to the drawable's texture other than by rendering into it, which a
        // framebuffer-only texture does not allow.
        view->setFramebufferOnly(false);
        insertSubview(view, 0);
        mtkView_ = view;
        break;
      }
      case HXContextTypeCoreGraphics: break;
      case HXContextTypeEAGL: {
        auto view = std::make_shared<::GLKView>(b, context->EAGLContext());
        view->setContentScaleFactor(contentScaleFactor_);
        view->setBackgroundColor(UIColor::clearColor());
        view->setDelegate(selfAs<HXContextImageView>());
        if (auto content = contentView_.lock()) content->insertSubview(view, 0);
        else insertSubview(view, 0);
        glkView_ = view;
        break;
      }
      case HXContextTypeLargeImage: {
        auto view = std::make_shared<::HXLView>(b);
        if (ciImage_) {
          const CGRect extent = ciImage_->extent();
          view->setBounds(extent);
          // Shrinks the full-size picture to fit and never enlarges it. A 3000 by 2000 picture in
          // a 300 by 400 view gives min(0.1, 0.2, 1) = 0.1; a 100 by 100 picture gives 1.
          const double s = std::min({b.size.width / extent.size.width, b.size.height / extent.size.height, 1.0});
          view->setTransform(CGAffineTransformMakeScale(s, s));
        }
        view->setTileSize(b.size);
        insertSubview(view, 0);
        tiledView_ = view;
        break;
      }
      case HXContextTypeDefault: {
        auto view = std::make_shared<UIView>(b);
        insertSubview(view, 0);
        plainView_ = view;
        break;
      }
      default:
        NSAssertionHandler::handleFailure("InvalidContext", "Unsupported context type: " + std::to_string(context->type()) +
                                                                ". HXContextImageView only supports CoreGraphics, EAGL and Metal");
        // Returns before context_ is set, so loadContextIfNeeded reports failure instead of using
        // a context that has no surface.
        return;
    }
  }
  context_ = std::move(context);
}

// Takes down whichever surface exists and then releases the context. Delegates are cleared so that
// a surface still held elsewhere cannot call back into this view. It is safe to repeat, since
// empty references are skipped.
void HXContextImageView::unloadContext() {
  if (auto glk = glkView_.lock()) {
    glk->removeFromSuperview();
    glk->setDelegate({});
  }
  glkView_.reset();
  if (auto tiled = tiledView_.lock()) tiled->removeFromSuperview();
  tiledView_.reset();
  if (auto plain = plainView_.lock()) plain->removeFromSuperview();
  plainView_.reset();
  if (auto mtk = mtkView_.lock()) {
    commandQueue_.reset();
    mtk->removeFromSuperview();
    mtk->releaseDrawables();
    mtk->setDelegate({});
  }
  mtkView_.reset();
  context_.reset();
}

void HXContextImageView::layoutSubviews() {
  const CGRect b = bounds();
  if (auto glk = glkView_.lock()) {
    auto content = contentView_.lock();
    // With a content view the OpenGL ES surface covers all of that view, and glkViewDrawInRect
    // works out which part belongs to this one.
    glk->setFrame(content ? content->bounds() : b);
  }
  if (auto tiled = tiledView_.lock()) tiled->setFrame(b);
  if (auto plain = plainView_.lock()) plain->setFrame(b);
  if (auto mtk = mtkView_.lock()) mtk->setFrame(b);
}

void HXContextImageView::setNeedsDisplay() {
  UIView::setNeedsDisplay();
  // OpenGL ES and Metal surfaces are just marked here and draw later through their delegate calls.
  // Tiled and plain surfaces have no such call, so they are given a finished picture right away.
  if (auto glk = glkView_.lock()) glk->setNeedsDisplay();
  if (auto mtk = mtkView_.lock()) mtk->setNeedsDisplay();
  if (auto tiled = tiledView_.lock()) tiled->setImage(renderedUIImage());
  if (auto plain = plainView_.lock()) {
    auto pixels = newRenderedCGImage();
    // Null contents clear the layer when there is no picture left to show.
    plain->layer()->setContents(pixels ? UIImage::imageWithCGImage(pixels) : nullptr);
  }
}

void HXContextImageView::consumeSampleBuffer() {
  if (const auto& buffer = sampleBufferHolder_->sampleBuffer()) {
    // A buffer without an image leaves the previous picture in place. The buffer is dropped either
    // way, so each one is converted at most once, and the drop must follow the conversion that
    // reads it.
    if (auto pixels = CMSampleBufferGetImageBuffer(*buffer)) ciImage_ = ::CIImage::imageWithCVPixelBuffer(*pixels);
    sampleBufferHolder_->setSampleBuffer(nullptr);
  }
}

CGRect HXContextImageView::displayRect() {
  consumeSampleBuffer();  // a pending frame decides the size
  // Size after orientation: a 400 by 300 picture with a quarter turn gives 300 by 400. Rendering
  // into this rectangle gives a scale of 1, so the rendered... methods keep full resolution.
  return ciImage_ ? CGRectApplyAffineTransform(ciImage_->extent(), preferredTransform_) : CGRectZero;
}

// Builds the picture that every path draws. The order matters: orientation comes first, so that
// fitting sees the final width and height.
std::shared_ptr<::CIImage> HXContextImageView::renderedCIImageInRect(const CGRect& rect) {
  consumeSampleBuffer();
  if (!ciImage_) return nullptr;
  auto image = ciImage_->imageByApplyingTransform(preferredTransform_);
  // Orientation 4 flips the picture top to bottom, because a UIKit drawing pass counts y downwards
  // and Core Image counts it upwards.
  if (contextType_ == HXContextTypeCoreGraphics) image = image->imageByApplyingOrientation(4);
  if (scaleAndResizeCIImageAutomatically_) image = scaleAndResizeCIImage(image, rect);
  return image;
}

// Scales without moving or cropping. For a 400 by 100 picture in a 100 by 50 rectangle the factors
// are 0.25 and 0.5: aspect fit gives 100 by 25, aspect fill gives 200 by 50, and other modes
// stretch it to 100 by 50.
std::shared_ptr<::CIImage> HXContextImageView::scaleAndResizeCIImage(const std::shared_ptr<::CIImage>& image,
                                                                      const CGRect& rect) const {
  if (!image) return nullptr;
  const CGRect extent = image->extent();
  const double sx = rect.size.width / extent.size.width, sy = rect.size.height / extent.size.height;
  double x = sx, y = sy;
  if (contentMode() == UIViewContentMode::ScaleAspectFit) x = y = std::min(sx, sy);
  if (contentMode() == UIViewContentMode::ScaleAspectFill) x = y = std::max(sx, sy);
  return image->imageByApplyingTransform(CGAffineTransformMakeScale(x, y));
}

// The answer means different things by type. For OpenGL ES it is the target that centres the
// picture; for Metal it is the region of the picture to read, hence the opposite sign. With a 200
// by 50 picture in a 100 by 50 rectangle, the first is 200 wide at x -50 and the second is 100
// wide at x 50, both showing the middle. Other cases return the rectangle unchanged.
CGRect HXContextImageView::scaleAndResizeDrawRect(const CGRect& rect, const ::CIImage& image) const {
  const auto mode = contentMode();
  if (!scaleAndResizeCIImageAutomatically_ ||
      (mode != UIViewContentMode::ScaleAspectFit && mode != UIViewContentMode::ScaleAspectFill) || !context_)
    return rect;
  const CGSize e = image.extent().size;
  if (context_->type() == HXContextTypeEAGL)
    return CGRectMake((rect.size.width - e.width) * 0.5, (rect.size.height - e.height) * 0.5, e.width, e.height);
  if (context_->type() == HXContextTypeMetal)
    return CGRectMake((rect.size.width - e.width) * -0.5, (rect.size.height - e.height) * -0.5, rect.size.width,
                      rect.size.height);
  return rect;
}

std::shared_ptr<::CIImage> HXContextImageView::renderedCIImage() { return renderedCIImageInRect(displayRect()); }

std::shared_ptr<UIImage> HXContextImageView::renderedUIImage() { return renderedUIImageInRect(displayRect()); }

std::shared_ptr<UIImage> HXContextImageView::renderedUIImageInRect(const CGRect& rect) {
  return renderedUIImageInCIImage(renderedCIImageInRect(rect));
}

std::shared_ptr<UIImage> HXContextImageView::renderedUIImageInCIImage(const std::shared_ptr<::CIImage>& image) {
  auto pixels = newRenderedCGImageInCIImage(image);
  // The pixels were already turned by the transform, so the image is marked Up; passing on the old
  // orientation would turn it twice.
  return pixels ? UIImage::imageWithCGImage(pixels, 1, UIImageOrientation::Up) : nullptr;
}

std::shared_ptr<CGImage> HXContextImageView::newRenderedCGImage() { return newRenderedCGImageInRect(displayRect()); }

std::shared_ptr<CGImage> HXContextImageView::newRenderedCGImageInRect(const CGRect& rect) {
  return newRenderedCGImageInCIImage(renderedCIImageInRect(rect));
}

std::shared_ptr<CGImage> HXContextImageView::newRenderedCGImageInCIImage(const std::shared_ptr<::CIImage>& image) {
  if (!image) return nullptr;
  // Without a usable context, such as the drawing-context type outside a pass, a temporary one
  // renders the pixels instead.
  auto ci = loadContextIfNeeded() ? context_->CIContext() : ::CIContext::contextWithOptions();
  return ci->createCGImage(*image, image->extent());
}

// Maps stored pixels to upright ones. w and h are the upright size, and the step added last acts
// on a point first. For Right with an upright size of 300 by 400, the stored picture is 400 by 300
// and (x, y) goes to (y, 400 - x), which stays within 300 by 400.
CGAffineTransform HXContextImageView::preferredCIImageTransformFromUIImage(const UIImage& image) {
  const CGSize size = image.size();
  const double w = size.width, h = size.height;
  CGAffineTransform t = CGAffineTransformIdentity;
  switch (image.imageOrientation()) {
    case UIImageOrientation::Up: break;
    case UIImageOrientation::Down:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, h), M_PI);
      break;
    case UIImageOrientation::Left:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, 0), M_PI_2);
      break;
    case UIImageOrientation::Right:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, 0, h), -M_PI_2);
      break;
    case UIImageOrientation::UpMirrored:
      t = CGAffineTransformScale(CGAffineTransformTranslate(t, w, 0), -1, 1);
      break;
    case UIImageOrientation::DownMirrored:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, h), M_PI);
      t = CGAffineTransformScale(CGAffineTransformTranslate(t, w, 0), -1, 1);
      break;
    case UIImageOrientation::LeftMirrored:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, 0), M_PI_2);
      // The mirroring acts on the stored picture before the turn, and its stored width is the
      // upright height, so the shift is h and not w.
      t = CGAffineTransformScale(CGAffineTransformTranslate(t, h, 0), -1, 1);
      break;
    case UIImageOrientation::RightMirrored:
      t = CGAffineTransformRotate(CGAffineTransformTranslate(t, 0, h), -M_PI_2);
      t = CGAffineTransformScale(CGAffineTransformTranslate(t, h, 0), -1, 1);
      break;
  }
  return t;
}

void HXContextImageView::drawRect(CGContext& ctx, CGRect rect) {
  if (!ciImage_ && !sampleBufferHolder_->sampleBuffer()) return;
  // A drawing context lives for one pass: the context draws into this pass's only.
  if (context_ && context_->type() == HXContextTypeCoreGraphics) context_->bindCGContext(&ctx);
  // For the other types this pass just makes sure that the context and surface exist; the surface
  // does the drawing.
  if (!loadContextIfNeeded()) return;
  if (context_->type() == HXContextTypeCoreGraphics) {
    if (auto image = renderedCIImageInRect(rect)) context_->CIContext()->drawImage(*image, rect, image->extent());
    context_->bindCGContext(nullptr);
  }
}

// Draws into the framebuffer, which is measured in pixels while rect is in points. Without a
// content view the picture fills or is centred in the whole surface. With one, it goes where this
// view lies within the larger surface.
void HXContextImageView::glkViewDrawInRect(::GLKView& view, const CGRect& rect) {
  CGContext* target = view.framebuffer();
  if (!target || !context_) return;
  const double k = view.contentScaleFactor();
  auto content = contentView_.lock();
  if (!content) {
    const CGRect r = scaled(rect, k);
    auto image = renderedCIImageInRect(r);
    if (!image) return;
    ::CIContext::drawImage(*image, scaleAndResizeDrawRect(r, *image), image->extent(), *target);
    return;
  }
  const CGRect v = convertRect(bounds(), &view);
  double x = v.origin.x * k, w = v.size.width * k, h = v.size.height * k;
  // With k = 2, a surface 400 high and this view 50 high at y 100, y is 800 - 100 - 200 = 500, the
  // distance in pixels from the bottom edge.
  double y = rect.size.height * k - h - v.origin.y * k;  // GL counts from the bottom
  auto image = renderedCIImageInRect(CGRectMake(x, y, w, h));
  // A view larger than the surface, as when zoomed in, is cut to the visible part. With x = -100,
  // w = 1000 and a surface 600 pixels wide, dx is 100, w becomes 900 and then 600, and pixels 100
  // to 700 are drawn at x 0.
  if (image && (w > rect.size.width * k || h > rect.size.height * k)) {
    const double dx = x < 0 ? -x : 0, dy = y < 0 ? -y : 0;
    if (dx > 0) w += x;
    w = std::min(w, rect.size.width * k);
    if (dy > 0) h += y;
    h = std::min(h, rect.size.height * k);
    image = image->imageByCroppingToRect(CGRectMake(dx, dy, w, h));
    x += dx, y += dy;
  }
  if (!image) return;
  ::CIContext::drawImage(*image, CGRectMake(x, y, w, h), image->extent(), *target);
}

void HXContextImageView::drawInMTKView(::MTKView& view) {
  const double k = contentScaleFactor_;
  const CGRect r = scaled(view.bounds(), k);
  auto image = renderedCIImageInRect(r);
  if (!image) return;
  const CGRect region = scaleAndResizeDrawRect(r, *image);
  // The drawable is asked for after the picture is ready, so an empty view does not take one from
  // the layer's limited supply.
  CGContext* drawable = view.currentDrawable();
  if (!drawable) return;
  // The region of the picture fills the drawable from its origin.
  ::CIContext::drawImage(*image, CGRectMake(0, 0, region.size.width, region.size.height), region, *drawable);
  // The drawing reaches the screen with this call, so it has to come last.
  view.presentDrawable();
}
