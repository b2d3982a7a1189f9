#pragma once
// Draws view trees to bitmaps with the drawing library: backgrounds, corner radii, borders,
// shadows, layer contents, each view's own drawing (labels, images, text fields), alpha,
// hidden views, transforms and clipping, as they are on screen now (running animations
// included). It is how tests, the host and reviewers see a screen. Main thread only.
#include <memory>
#include <string>

#include "platform/graphics/CGImage.h"
#include "platform/ui/UIView.h"

class UIViewRenderer {
 public:
  // The view and its subviews in its own bounds, `scale` pixels per point.
  static std::shared_ptr<CGImage> renderView(UIView& view, double scale = 1);
  // Every visible window of the application, back to front, over the screen.
  static std::shared_ptr<CGImage> renderScreen(double scale = 1);
  // renderScreen written as PNG; false when the file cannot be written.
  static bool writeScreenPNG(const std::string& path, double scale = 1);
};
