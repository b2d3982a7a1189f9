/*
 * Turns display requests into single passes: each pass makes a new bitmap, lends it to the
 * delegate through framebuffer_, then hands its image to the layer.
 */
#include "platform/ui/GLKView.h"

#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGBitmapContext.h"
#include "platform/graphics/EAGLContext.h"
#include "platform/ui/UIImage.h"

GLKView::GLKView(const CGRect& frame, std::shared_ptr<EAGLContext> context) : UIView(frame), context_(std::move(context)) {}

void GLKView::setNeedsDisplay() {
  UIView::setNeedsDisplay();
  // Several requests before the queued turn share one pass.
  if (displayPending_) return;
  displayPending_ = true;
  DispatchQueue::main()->async([weak = weakAs<GLKView>()] {
    if (auto self = weak.lock()) {
      // Cleared before drawing, so a request made by the delegate during the pass queues another
      // one.
      self->displayPending_ = false;
      self->display();
    }
  });
}

void GLKView::display() {
  const CGRect b = bounds();
  const int w = int(std::lround(b.size.width * contentScaleFactor_));
  const int h = int(std::lround(b.size.height * contentScaleFactor_));
  // Empty bounds still get a bitmap of one pixel by one.
  auto target = CGContext::bitmap(std::max(w, 1), std::max(h, 1), uint32_t(CGImageAlphaInfo::PremultipliedLast));
  if (!target) return;
  ++displays_;
  framebuffer_ = target.get();
  if (auto delegate = delegate_.lock()) delegate->glkViewDrawInRect(*this, CGRectMake(0, 0, b.size.width, b.size.height));
  framebuffer_ = nullptr;
  layer()->setContents(UIImage::imageWithCGImage(target->makeImage(), contentScaleFactor_));
}
