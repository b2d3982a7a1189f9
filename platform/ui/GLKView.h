#pragma once
// A view drawn by its delegate into an OpenGL ES framebuffer. Here the framebuffer is a
// bitmap of the bounds times the content scale factor with the GL's y-up origin; a display
// pass (on the next main-queue turn after setNeedsDisplay, or display()) asks the delegate
// to draw and shows the result as the layer's contents. Main thread only.
#include <memory>

#include "platform/ui/UIView.h"

class CGContext;
class EAGLContext;
class GLKView;

class GLKViewDelegate {
 public:
  virtual ~GLKViewDelegate() = default;
  // `rect` is the view's bounds in points; the framebuffer is current().
  virtual void glkViewDrawInRect(GLKView& view, const CGRect& rect) = 0;
};

class GLKView : public UIView {
 public:
  GLKView(const CGRect& frame, std::shared_ptr<EAGLContext> context);

  const std::shared_ptr<EAGLContext>& context() const { return context_; }
  std::shared_ptr<GLKViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GLKViewDelegate> delegate) { delegate_ = std::move(delegate); }
  double contentScaleFactor() const { return contentScaleFactor_; }
  void setContentScaleFactor(double scale) { contentScaleFactor_ = scale > 0 ? scale : 1; }

  void setNeedsDisplay() override;
  // Draws now.
  void display();
  // The framebuffer while the delegate draws; null outside a pass.
  CGContext* framebuffer() const { return framebuffer_; }
  int displayCount() const { return displays_; }

 private:
  std::shared_ptr<EAGLContext> context_;
  std::weak_ptr<GLKViewDelegate> delegate_;
  double contentScaleFactor_ = 1;
  bool displayPending_ = false;
  CGContext* framebuffer_ = nullptr;
  int displays_ = 0;
};
