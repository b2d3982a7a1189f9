/*
 * Finds the controller on screen, derives the status-bar style from it, and produces images by
 * rotation or from a file. Rotation draws into a pushed image context, which must be popped after
 * the result is read.
 */
#include "platform/core/widgets/VNUIKitCategories.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsImageContext.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

int64_t vn_getStatusBarStyle(const UIApplication& application) {
  // Where controllers decide the bar's look, it shows the style of the controller on screen.
  if (auto showing = vn_findCurrentShowingViewController())
    if (showing->respondsToStatusBarAppearanceUpdate()) return showing->preferredStatusBarStyle();
  return application.statusBarStyle();
}

std::shared_ptr<UIViewController> vn_findCurrentShowingViewController() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return nullptr;
  auto current = window->rootViewController();
  // The limit of 64 steps ends the walk even if controllers refer to each other in a loop.
  for (int guard = 0; current && guard < 64; ++guard) {
    // A presented controller covers its presenter, so it is followed before any navigation stack.
    // An empty stack leaves the navigation controller itself as the answer.
    if (auto presented = current->presentedViewController()) {
      current = presented;
    } else if (auto nav = std::dynamic_pointer_cast<UINavigationController>(current); nav && nav->topViewController()) {
      current = nav->topViewController();
    } else {
      break;
    }
  }
  return current;
}

std::shared_ptr<UIImage> imageRotatedByDegrees(const UIImage& image, double degrees, bool supportRetina, double scale) {
  const double radians = degrees * std::numbers::pi / 180;
  const CGSize size = image.size();
  // The canvas is the turned picture's bounding box. The 1e-9 absorbs rounding noise: 100 by 50
  // turned 90 degrees gives a width a hair over 50, which ceil would otherwise make 51.
  const CGSize turned{std::ceil(std::abs(size.width * std::cos(radians)) + std::abs(size.height * std::sin(radians)) - 1e-9),
                      std::ceil(std::abs(size.width * std::sin(radians)) + std::abs(size.height * std::cos(radians)) - 1e-9)};
  // A scale of 0 selects the screen's own scale.
  UIGraphicsBeginImageContextWithOptions(turned, false, supportRetina ? 0 : scale);
  if (auto* context = UIGraphicsGetCurrentContext()) {
    // Moving the origin to the canvas centre before rotating, then drawing from minus half the
    // size, turns the picture about its own centre.
    context->translateCTM(turned.width / 2, turned.height / 2);
    context->concatCTM(CGAffineTransformMakeRotation(radians));
    image.drawInRect({-size.width / 2, -size.height / 2, size.width, size.height});
  }
  auto rotated = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return rotated;
}

std::shared_ptr<UIImage> vantorel_imageWithContentsOfFile(const std::string& path) {
  return path.empty() ? nullptr : UIImage::imageWithContentsOfFile(path);
}
