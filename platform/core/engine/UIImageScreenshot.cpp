/*
 * Draws a whole view tree at the screen's scale and then cuts the wanted rectangle out of the
 * picture. The window form first makes sure the page's web view exists, then takes the same path.
 */
#include "platform/core/engine/UIImageScreenshot.h"

#include <cmath>

#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/graphics/CGImageCropping.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewRenderer.h"

std::shared_ptr<UIImage> screenshot(UIView& view, CGRect clipRect) {
  const CGRect frame = view.frame();
  const CGRect area = CGRectIntersection(CGRectStandardize(clipRect), frame);
  // Checked before rendering, so a rectangle that misses the view costs no drawing.
  if (CGRectIsNull(area) || CGRectIsEmpty(area)) return nullptr;
  const double scale = UIScreen::mainScreen().scale();
  auto whole = UIViewRenderer::renderView(view, scale);
  if (!whole) return nullptr;
  // Moves the area from the superview's points to the picture's pixels. For a view at x 10, an
  // area at x 30 and 50 wide at scale 2 starts at pixel 40 and is 100 wide.
  const CGRect local = CGRectMake((area.origin.x - frame.origin.x) * scale, (area.origin.y - frame.origin.y) * scale,
                                  area.size.width * scale, area.size.height * scale);
  auto part = CGImageCreateWithImageInRect(*whole, local);
  if (!part) return nullptr;
  return UIImage::imageWithCGImage(std::move(part), scale);
}

std::shared_ptr<UIImage> screenshot(QLRCoreAppFrame& frame, CGRect clipRect) {
  // Called for its effect alone: it adds the web view to the frame's view or refits it.
  frame.webEngine().webview();
  return screenshot(*frame.view(), clipRect);
}

bool checkImageIsPureWhite(const UIImage& image, int64_t option) {
  auto pixels = image.uprightCGImage();
  return !pixels || checkImageIsPureWhite(*pixels, option);
}
