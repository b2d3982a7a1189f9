/*
 * Owns the image contexts in a stack of its own, beside the stack of borrowed pointers in
 * UIGraphics. An image is handed out only while the newest image context is also the current one.
 */
#include "platform/ui/UIGraphicsImageContext.h"

#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {
std::vector<std::unique_ptr<CGContext>>& imageContexts() {
  static std::vector<std::unique_ptr<CGContext>> contexts;
  return contexts;
}
}  // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
  if (scale <= 0) scale = UIScreen::mainScreen().scale();
  auto context = std::make_unique<CGContext>(size, scale);
  // Opaque black first, so that pixels nobody draws on still have full alpha.
  if (opaque) context->fillRect(CGRectMake(0, 0, size.width, size.height), {0, 0, 0, 1});
  UIGraphicsPushContext(*context);
  imageContexts().push_back(std::move(context));
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
  if (imageContexts().empty() || UIGraphicsGetCurrentContext() != imageContexts().back().get()) return nullptr;
  const auto& context = *imageContexts().back();
  return UIImage::imageWithCGImage(context.makeImage(), context.scale());
}

void UIGraphicsEndImageContext() {
  if (imageContexts().empty()) return;
  // A different context on top is not popped in its place.
  if (UIGraphicsGetCurrentContext() == imageContexts().back().get()) UIGraphicsPopContext();
  imageContexts().pop_back();
}
