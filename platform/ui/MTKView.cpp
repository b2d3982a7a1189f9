/*
 * Runs draw passes in which the delegate fetches a bitmap, draws and presents it. The bitmap is
 * made only when first asked for, and draw() reads the flags afterwards to decide whether the
 * layer's contents change; a pass without a present leaves the old contents.
 */
#include "platform/ui/MTKView.h"

#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGBitmapContext.h"
#include "platform/graphics/MTLDevice.h"
#include "platform/ui/UIImage.h"

MTKView::MTKView(const CGRect& frame, std::shared_ptr<MTLDevice> device) : UIView(frame), device_(std::move(device)) {}

MTKView::~MTKView() = default;

void MTKView::setNeedsDisplay() {
  UIView::setNeedsDisplay();
  if (!enableSetNeedsDisplay_ || displayPending_) return;
  displayPending_ = true;
  DispatchQueue::main()->async([weak = weakAs<MTKView>()] {
    if (auto self = weak.lock()) {
      // Reset ahead of draw() so that the delegate can ask for a further pass from inside this
      // one.
      self->displayPending_ = false;
      self->draw();
    }
  });
}

void MTKView::draw() {
  ++draws_;
  inPass_ = true;
  presented_ = false;
  if (auto delegate = delegate_.lock()) delegate->drawInMTKView(*this);
  inPass_ = false;
  if (presented_ && drawable_) layer()->setContents(UIImage::imageWithCGImage(drawable_->makeImage(), contentScaleFactor_));
  drawable_.reset();
}

CGContext* MTKView::currentDrawable() {
  if (!inPass_) return nullptr;
  // Repeated calls in one pass return the same bitmap, so it is cleared just once and earlier
  // drawing survives.
  if (!drawable_) {
    const CGRect b = bounds();
    const int w = int(std::lround(b.size.width * contentScaleFactor_));
    const int h = int(std::lround(b.size.height * contentScaleFactor_));
    drawable_ = CGContext::bitmap(std::max(w, 1), std::max(h, 1), uint32_t(CGImageAlphaInfo::PremultipliedLast));
    if (drawable_ && clearColor_.alpha > 0)
      drawable_->fillRect(CGRectMake(0, 0, w, h), {clearColor_.red, clearColor_.green, clearColor_.blue, clearColor_.alpha});
  }
  return drawable_.get();
}

// Counts only inside a pass and after currentDrawable() has made a bitmap.
void MTKView::presentDrawable() { presented_ = inPass_ && drawable_; }

void MTKView::releaseDrawables() { drawable_.reset(); }
