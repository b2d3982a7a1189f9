#pragma once
// A view drawn by its delegate into Metal drawables. Here a drawable is a bitmap of the
// bounds times the content scale factor with the y-up origin of textures; a draw pass (on
// the next main-queue turn after setNeedsDisplay when enableSetNeedsDisplay is on, or
// draw()) asks the delegate to draw, and a presented drawable becomes the layer's contents.
// Main thread only.
#include <memory>

#include "platform/ui/UIView.h"

class CGContext;
class MTLDevice;
class MTKView;

class MTKViewDelegate {
 public:
  virtual ~MTKViewDelegate() = default;
  virtual void drawInMTKView(MTKView& view) = 0;
  virtual void mtkViewDrawableSizeWillChange(MTKView& view, CGSize size) = 0;
};

class MTKView : public UIView {
 public:
  MTKView(const CGRect& frame, std::shared_ptr<MTLDevice> device);
  ~MTKView() override;

  const std::shared_ptr<MTLDevice>& device() const { return device_; }
  std::shared_ptr<MTKViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MTKViewDelegate> delegate) { delegate_ = std::move(delegate); }
  double contentScaleFactor() const { return contentScaleFactor_; }
  void setContentScaleFactor(double scale) { contentScaleFactor_ = scale > 0 ? scale : 1; }
  struct ClearColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
  };
  ClearColor clearColor() const { return clearColor_; }
  void setClearColor(ClearColor color) { clearColor_ = color; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  bool enableSetNeedsDisplay() const { return enableSetNeedsDisplay_; }
  void setEnableSetNeedsDisplay(bool on) { enableSetNeedsDisplay_ = on; }
  bool isPaused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }
  bool framebufferOnly() const { return framebufferOnly_; }
  void setFramebufferOnly(bool only) { framebufferOnly_ = only; }

  void setNeedsDisplay() override;
  void draw();
  // The drawable of the current pass, cleared to the clear colour; null outside a pass.
  CGContext* currentDrawable();
  // Shows the current drawable once the pass ends.
  void presentDrawable();
  void releaseDrawables();
  int drawCount() const { return draws_; }

 private:
  std::shared_ptr<MTLDevice> device_;
  std::weak_ptr<MTKViewDelegate> delegate_;
  double contentScaleFactor_ = 1;
  ClearColor clearColor_;
  bool opaque_ = true, enableSetNeedsDisplay_ = false, paused_ = false, framebufferOnly_ = true;
  bool displayPending_ = false, inPass_ = false, presented_ = false;
  std::unique_ptr<CGContext> drawable_;
  int draws_ = 0;
};
