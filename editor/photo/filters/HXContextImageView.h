#pragma once
// Shows one CIImage through an HXContext: a GL view (type 3), a Metal view (1), the tiled
// large-image view (4), a plain view showing the rendered bitmap (5), or its own drawRect
// (2). It keeps the picture's orientation transform, scales the picture to the drawing
// rectangle by the content mode, and renders it to a UIImage or CGImage on demand.
// Subclasses filter the picture in renderedCIImageInRect. Main thread only.
#include <cstdint>
#include <memory>

#include "platform/ui/GLKView.h"
#include "platform/ui/MTKView.h"
#include "platform/ui/UIView.h"

class CGImage;
class CIImage;
class HXContext;
class HXLView;
class HXSampleBufferHolder;
class MTLCommandQueue;
class UIImage;
struct CMSampleBuffer;

class HXContextImageView : public UIView, public GLKViewDelegate, public MTKViewDelegate {
 public:
  HXContextImageView();
  explicit HXContextImageView(const CGRect& frame);
  ~HXContextImageView() override;

  bool scaleAndResizeCIImageAutomatically() const { return scaleAndResizeCIImageAutomatically_; }
  void setScaleAndResizeCIImageAutomatically(bool on) { scaleAndResizeCIImageAutomatically_ = on; }
  int64_t contextType() const { return contextType_; }
  // Another type drops the context and its surface at once; the next image rebuilds both.
  void setContextType(int64_t type);
  std::shared_ptr<UIView> contentView() const { return contentView_.lock(); }
  void setContentView(const std::shared_ptr<UIView>& view);
  const std::shared_ptr<HXContext>& context() const { return context_; }
  void setContext(std::shared_ptr<HXContext> context);
  const std::shared_ptr<::CIImage>& CIImage() const { return ciImage_; }
  void setCIImage(std::shared_ptr<::CIImage> image);
  double CIImageTime() const { return ciImageTime_; }
  void setCIImageTime(double time) { ciImageTime_ = time; }
  const CGAffineTransform& preferredCIImageTransform() const { return preferredTransform_; }
  void setPreferredCIImageTransform(const CGAffineTransform& t) { preferredTransform_ = t; }
  double contentScaleFactor() const { return contentScaleFactor_; }
  void setContentScaleFactor(double scale) { contentScaleFactor_ = scale > 0 ? scale : 1; }
  // The surfaces (owned by the view tree).
  std::shared_ptr<::GLKView> GLKView() const { return glkView_.lock(); }
  std::shared_ptr<::MTKView> MTKView() const { return mtkView_.lock(); }
  std::shared_ptr<::HXLView> HXLView() const { return tiledView_.lock(); }
  std::shared_ptr<::UIView> plainView() const { return plainView_.lock(); }
  const std::shared_ptr<HXSampleBufferHolder>& sampleBufferHolder() const { return sampleBufferHolder_; }

  // With an image: its orientation becomes the transform, its bitmap the CIImage; nil
  // clears the CIImage and keeps the transform.
  virtual void setImageByUIImage(const std::shared_ptr<UIImage>& image);
  // The next render takes the buffer's pixels as the CIImage, once.
  void setImageBySampleBuffer(std::shared_ptr<const CMSampleBuffer> buffer);
  bool loadContextIfNeeded();
  void unloadContext();

  virtual std::shared_ptr<::CIImage> renderedCIImageInRect(const CGRect& rect);
  std::shared_ptr<::CIImage> renderedCIImage();
  std::shared_ptr<UIImage> renderedUIImage();
  std::shared_ptr<UIImage> renderedUIImageInRect(const CGRect& rect);
  std::shared_ptr<UIImage> renderedUIImageInCIImage(const std::shared_ptr<::CIImage>& image);
  std::shared_ptr<CGImage> newRenderedCGImage();
  std::shared_ptr<CGImage> newRenderedCGImageInRect(const CGRect& rect);
  std::shared_ptr<CGImage> newRenderedCGImageInCIImage(const std::shared_ptr<::CIImage>& image);

  std::shared_ptr<::CIImage> scaleAndResizeCIImage(const std::shared_ptr<::CIImage>& image, const CGRect& rect) const;
  CGRect scaleAndResizeDrawRect(const CGRect& rect, const ::CIImage& image) const;
  static CGAffineTransform preferredCIImageTransformFromUIImage(const UIImage& image);

  void setNeedsDisplay() override;
  void drawRect(CGContext& ctx, CGRect rect) override;
  void glkViewDrawInRect(::GLKView& view, const CGRect& rect) override;
  void drawInMTKView(::MTKView& view) override;
  void mtkViewDrawableSizeWillChange(::MTKView&, CGSize) override {}

 protected:
  void layoutSubviews() override;

 private:
  // A pending sample buffer becomes the CIImage (once).
  void consumeSampleBuffer();
  // The picture's extent after its orientation transform.
  CGRect displayRect();

  bool scaleAndResizeCIImageAutomatically_ = true;
  int64_t contextType_ = 0;
  std::weak_ptr<UIView> contentView_;
  std::shared_ptr<HXContext> context_;
  std::shared_ptr<::CIImage> ciImage_;
  double ciImageTime_ = 0;
  std::weak_ptr<::GLKView> glkView_;
  std::weak_ptr<::MTKView> mtkView_;
  std::weak_ptr<::HXLView> tiledView_;
  std::weak_ptr<UIView> plainView_;
  std::shared_ptr<MTLCommandQueue> commandQueue_;
  std::shared_ptr<HXSampleBufferHolder> sampleBufferHolder_;
  CGAffineTransform preferredTransform_ = CGAffineTransformIdentity;
  double contentScaleFactor_ = 1;
};
