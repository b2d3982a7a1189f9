#pragma once
// An image-filter context: renders CIImages to bitmaps and draws them into a drawing
// context. Colour management is always off here (values pass as they are), which is what
// the media editors ask for. A context made over a drawing context borrows it: the owner
// binds it for a drawing pass and unbinds it after. Which kinds of context the system
// offers is a switch tests turn. One thread at a time per context.
#include <memory>

#include "platform/graphics/CGGeometry.h"

class CGContext;
class CGImage;
class CIImage;
class EAGLContext;
class MTLDevice;

struct CIContextOptions {
  bool useSoftwareRenderer = false;  // kCIContextUseSoftwareRenderer
};

class CIContext {
 public:
  enum class Kind { Default, CoreGraphics, EAGL, Metal };

  static std::shared_ptr<CIContext> contextWithOptions(const CIContextOptions& options = {});
  static std::shared_ptr<CIContext> contextWithCGContext(CGContext* context, const CIContextOptions& options = {});
  static std::shared_ptr<CIContext> contextWithEAGLContext(std::shared_ptr<EAGLContext> context,
                                                           const CIContextOptions& options = {});
  static std::shared_ptr<CIContext> contextWithMTLDevice(std::shared_ptr<MTLDevice> device,
                                                         const CIContextOptions& options = {});

  // Whether the system's context class has each maker (all do, unless a test says not).
  struct Makers {
    bool coreGraphics = true, eagl = true, metal = true;
  };
  static Makers& availableMakers();

  Kind kind() const { return kind_; }
  const CIContextOptions& options() const { return options_; }
  CGContext* boundCGContext() const { return cgContext_; }
  // The drawing context of the current pass (null between passes).
  void bindCGContext(CGContext* context) { cgContext_ = context; }

  // `fromRect` of the image at one pixel per unit; null for an empty rect.
  std::shared_ptr<CGImage> createCGImage(const CIImage& image, const CGRect& fromRect) const;
  // `fromRect` of the image drawn into `inRect` of the bound drawing context, the platform's
  // way (CGContextDrawImage); nothing when none is bound.
  void drawImage(const CIImage& image, const CGRect& inRect, const CGRect& fromRect) const;
  // The same into a given target (a GL or Metal view's drawable).
  static void drawImage(const CIImage& image, const CGRect& inRect, const CGRect& fromRect, CGContext& target);

  CIContext(Kind kind, const CIContextOptions& options) : kind_(kind), options_(options) {}

 private:
  Kind kind_;
  CIContextOptions options_;
  CGContext* cgContext_ = nullptr;
  std::shared_ptr<EAGLContext> eaglContext_;
  std::shared_ptr<MTLDevice> device_;
};
