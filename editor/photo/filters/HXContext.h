#pragma once
// An image-filter context bound to one kind of surface: Metal (1), a drawing context (2),
// OpenGL ES (3), large images (4) or the default path (5); 0 asks for the suggested type.
// Types the system cannot make are programming errors, reported to NSAssertionHandler with
// the platform's exception name and reason; the maker then answers null. Main thread only,
// except that the filters' shared context of type 5 also serves background queues.
#include <cstdint>
#include <memory>

#include "platform/runtime/NSObject.h"

class CGContext;
class CIContext;
class EAGLContext;
class MTLDevice;

// HXContextType.
inline constexpr int64_t HXContextTypeAuto = 0;
inline constexpr int64_t HXContextTypeMetal = 1;
inline constexpr int64_t HXContextTypeCoreGraphics = 2;
inline constexpr int64_t HXContextTypeEAGL = 3;
inline constexpr int64_t HXContextTypeLargeImage = 4;
inline constexpr int64_t HXContextTypeDefault = 5;

// The options contextWithType reads ("CGContext", "EAGLContext", "MTLDevice").
struct HXContextOptions {
  ::CGContext* CGContext = nullptr;  // HXContextOptionsCGContextKey; borrowed
  std::shared_ptr<::EAGLContext> EAGLContext;
  std::shared_ptr<::MTLDevice> MTLDevice;
};

class HXContext : public NSObject {
 public:
  static std::shared_ptr<HXContext> contextWithType(int64_t type, const HXContextOptions* options = nullptr);
  // 3, else 2, else 5, by what the system supports; Metal is never suggested.
  static int64_t suggestedContextType();
  static bool supportsType(int64_t type);

  static std::shared_ptr<HXContext> initWithSoftwareRenderer(bool softwareRenderer);
  // Keeps the drawing context without owning it (bindCGContext moves it to a new pass).
  static std::shared_ptr<HXContext> initWithCGContextRef(::CGContext* context);
  static std::shared_ptr<HXContext> initWithEAGLContext(std::shared_ptr<::EAGLContext> context);
  static std::shared_ptr<HXContext> initWithMTLDevice(std::shared_ptr<::MTLDevice> device);
  static std::shared_ptr<HXContext> initWithLargeImage();

  const std::shared_ptr<::CIContext>& CIContext() const { return ciContext_; }
  int64_t type() const { return type_; }
  const std::shared_ptr<::EAGLContext>& EAGLContext() const { return eaglContext_; }
  const std::shared_ptr<::MTLDevice>& MTLDevice() const { return device_; }
  ::CGContext* CGContext() const;
  // A type-2 context draws only into the drawing context of the pass that bound it; null
  // between passes, so a context that is gone is never drawn into.
  void bindCGContext(::CGContext* context);

  HXContext() = default;
  ~HXContext() override;

 private:
  std::shared_ptr<::CIContext> ciContext_;
  int64_t type_ = HXContextTypeDefault;
  std::shared_ptr<::EAGLContext> eaglContext_;
  std::shared_ptr<::MTLDevice> device_;
};
