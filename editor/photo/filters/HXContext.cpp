/*
 * Makes image-filter contexts, each pairing a Core Image context with a type number that tells
 * users which surface to draw on. contextWithType is the general entry: it resolves the automatic
 * type, checks or fills in the options, and hands over to one of the init makers. Those makers can
 * also be called directly and do no checks of their own. A drawing context is borrowed per pass
 * through bindCGContext, while OpenGL ES and Metal objects are shared and kept for as long as the
 * context lives.
 */
#include "editor/photo/filters/HXContext.h"

#include <mutex>
#include <string>

#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/EAGLContext.h"
#include "platform/graphics/MTLDevice.h"

namespace {

// Colour management is off in every context made here (the stand-in never manages colour).
CIContextOptions optionsWithSoftwareRenderer(bool software) {
  CIContextOptions options;
  options.useSoftwareRenderer = software;
  return options;
}

// One share group for every OpenGL ES context the editor makes, made once.
std::shared_ptr<EAGLSharegroup> sharedGroup() {
  // The group is built on the first call and call_once makes later or concurrent callers wait for
  // the same one. Contexts in one share group can use each other's OpenGL ES objects, such as
  // textures.
  static std::once_flag once;
  static std::shared_ptr<EAGLSharegroup> group;
  std::call_once(once, [] {
    group = std::make_shared<EAGLSharegroup>();
    group->setDebugLabel("HXContext");
  });
  return group;
}

}  // namespace

// Clears the calling thread's current OpenGL ES context, so it does not stay current after its
// owner is gone. Contexts of other types leave the current one alone.
HXContext::~HXContext() {
  if (eaglContext_) EAGLContext::setCurrentContext(nullptr);
}

std::shared_ptr<HXContext> HXContext::initWithSoftwareRenderer(bool softwareRenderer) {
  auto made = std::make_shared<HXContext>();
  made->ciContext_ = CIContext::contextWithOptions(optionsWithSoftwareRenderer(softwareRenderer));
  made->type_ = HXContextTypeDefault;
  return made;
}

std::shared_ptr<HXContext> HXContext::initWithCGContextRef(::CGContext* context) {
  auto made = std::make_shared<HXContext>();
  made->ciContext_ = CIContext::contextWithCGContext(context);
  made->type_ = HXContextTypeCoreGraphics;
  return made;
}

std::shared_ptr<HXContext> HXContext::initWithEAGLContext(std::shared_ptr<::EAGLContext> context) {
  auto made = std::make_shared<HXContext>();
  // The Core Image context is made before the pointer is moved into eaglContext_; the other order
  // would pass it a null context.
  made->ciContext_ = CIContext::contextWithEAGLContext(context);
  made->eaglContext_ = std::move(context);
  made->type_ = HXContextTypeEAGL;
  return made;
}

std::shared_ptr<HXContext> HXContext::initWithMTLDevice(std::shared_ptr<::MTLDevice> device) {
  auto made = std::make_shared<HXContext>();
  made->ciContext_ = CIContext::contextWithMTLDevice(device);
  made->device_ = std::move(device);
  made->type_ = HXContextTypeMetal;
  return made;
}

// Uses the same hardware renderer as the default type. The type number is the sole difference, and
// it makes the image view choose a tiled surface instead of a plain one.
std::shared_ptr<HXContext> HXContext::initWithLargeImage() {
  auto made = initWithSoftwareRenderer(false);
  made->type_ = HXContextTypeLargeImage;
  return made;
}

::CGContext* HXContext::CGContext() const { return ciContext_ ? ciContext_->boundCGContext() : nullptr; }

void HXContext::bindCGContext(::CGContext* context) {
  // Other types ignore the call, so a caller need not test the type first. Passing null ends the
  // binding.
  if (ciContext_ && type_ == HXContextTypeCoreGraphics) ciContext_->bindCGContext(context);
}

bool HXContext::supportsType(int64_t type) {
  const auto& makers = CIContext::availableMakers();
  switch (type) {
    // Metal needs both a registered maker and a device; a system with the maker but no device
    // answers false.
    case HXContextTypeMetal: return makers.metal && MTLCreateSystemDefaultDevice() != nullptr;
    case HXContextTypeCoreGraphics: return makers.coreGraphics;
    case HXContextTypeEAGL: return makers.eagl;
    case HXContextTypeAuto:
    case HXContextTypeLargeImage:
    case HXContextTypeDefault: return true;
    default: return false;
  }
}

int64_t HXContext::suggestedContextType() {
  if (supportsType(HXContextTypeEAGL)) return HXContextTypeEAGL;
  if (supportsType(HXContextTypeCoreGraphics)) return HXContextTypeCoreGraphics;
  return HXContextTypeDefault;
}

std::shared_ptr<HXContext> HXContext::contextWithType(int64_t type, const HXContextOptions* options) {
  switch (type) {
    // Recurses once at most, because the suggestion is 3, 2 or 5 and not 0. The options go along
    // unchanged: if the suggestion is 2, they must already carry a drawing context.
    case HXContextTypeAuto: return contextWithType(suggestedContextType(), options);
    case HXContextTypeMetal: {
      // A device given in the options wins over the system's default one; the failure is reported
      // when neither exists.
      auto device = options && options->MTLDevice ? options->MTLDevice : MTLCreateSystemDefaultDevice();
      if (!device) {
        NSAssertionHandler::handleFailure("Metal Error", "Metal is available on iOS 8 and A7 chips. Or higher.");
        return nullptr;
      }
      return initWithMTLDevice(device);
    }
    case HXContextTypeCoreGraphics:
      if (!options || !options->CGContext) {
        NSAssertionHandler::handleFailure("MissingCGContext",
                                          "HXContextTypeCoreGraphics needs to have a CGContext attached to the "
                                          "HXContextOptionsCGContextKey in the options");
        return nullptr;
      }
      return initWithCGContextRef(options->CGContext);
    case HXContextTypeEAGL: {
      // A caller's own OpenGL ES context is used as it is and keeps its own share group; the
      // shared group serves just the contexts made here.
      auto context = options && options->EAGLContext
                         ? options->EAGLContext
                         : std::make_shared<::EAGLContext>(::EAGLContext::kEAGLRenderingAPIOpenGLES2, sharedGroup());
      return initWithEAGLContext(context);
    }
    case HXContextTypeLargeImage: return initWithLargeImage();
    case HXContextTypeDefault: return initWithSoftwareRenderer(false);
    default:
      NSAssertionHandler::handleFailure("InvalidContextType", "Invalid context type " + std::to_string(type));
      return nullptr;
  }
}
