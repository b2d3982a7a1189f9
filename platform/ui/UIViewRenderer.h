#pragma once
// Draws view trees to bitmaps with the drawing library: backgrounds, corner radii, borders,
// shadows, layer contents, each view's own drawing (labels, images, text fields), alpha,
// hidden views, transforms and clipping, as they are on screen now (running animations
// included). It is how tests, the host and reviewers see a screen. Main thread only.
#include <memory>
#include <string>

#include "platform/graphics/CGImage.h"
#include "platform/ui/UIView.h"

class CGContext;

class UIViewRenderer {
 public:
  // The view and its subviews in its own bounds, `scale` pixels per point.
  static std::shared_ptr<CGImage> renderView(UIView& view, double scale = 1);
  // A canvas of `rect`'s size showing the view (in its bounds' size) drawn at (-x, -y).
  static std::shared_ptr<CGImage> renderView(UIView& view, const CGRect& rect, double scale);
  // The view's tree drawn into `context` as renderView draws it, at the context's current
  // transform (a layer rendering itself into a context).
  static void renderInContext(UIView& view, CGContext& context);
  // Every visible window of the application, back to front, over the screen.
  static std::shared_ptr<CGImage> renderScreen(double scale = 1);
  // renderScreen written as PNG; false when the file cannot be written.
  static bool writeScreenPNG(const std::string& path, double scale = 1);
};
