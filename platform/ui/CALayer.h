#pragma once
// The drawing properties behind a view: corner radius, border, shadow and contents image,
// and the drawing a layer class does itself (drawInContext). Owned by its view (which also
// answers its geometry, background and clipping). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGPath.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"

class CGContext;
class UIImage;

class CALayer : public NSObject {
 public:

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r < 0 ? 0 : r; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w < 0 ? 0 : w; }
  UIColor borderColor() const { return borderColor_; }
  void setBorderColor(UIColor c) { borderColor_ = c; }
  std::optional<UIColor> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<UIColor> c) { shadowColor_ = c; }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o) { shadowOpacity_ = o; }
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize s) { shadowOffset_ = s; }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double r) { shadowRadius_ = r; }
  // The shadow's shape in the layer's bounds; none: the bounds' (rounded) rect.
  const std::optional<CGPath>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::optional<CGPath> path) { shadowPath_ = std::move(path); }
  bool shouldRasterize() const { return shouldRasterize_; }
  void setShouldRasterize(bool r) { shouldRasterize_ = r; }
  double rasterizationScale() const { return rasterizationScale_; }
  void setRasterizationScale(double s) { rasterizationScale_ = s; }
  // Pixels per layer unit of what the layer draws itself.
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double s) { contentsScale_ = s > 0 ? s : 1; }
  std::shared_ptr<UIImage> contents() const { return contents_; }
  void setContents(std::shared_ptr<UIImage> image) { contents_ = std::move(image); }
  // The same flag as the view's clipsToBounds.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m) { masksToBounds_ = m; }

  // Marks the layer's own drawing as out of date; counted, drawn at the next render.
  void setNeedsDisplay() { ++displayRequests_; }
  int displayRequests() const { return displayRequests_; }
  // The layer class's own drawing into `context`, in the layer's bounds (`bounds`, top-left
  // origin), after its contents image. Nothing for a plain layer.
  virtual void drawInContext(CGContext& /*context*/, const CGRect& /*bounds*/) {}

  // Running view animations of this layer's view end now, their completions told "not finished".
  void removeAllAnimations();
  // The properties being animated ("position", "bounds", "opacity", "transform", "backgroundColor").
  std::vector<std::string> animationKeys() const;

 private:
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  UIColor borderColor_ = UIColor::blackColor();
  std::optional<UIColor> shadowColor_ = UIColor::blackColor();
  double shadowOpacity_ = 0;
  CGSize shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::optional<CGPath> shadowPath_;
  bool shouldRasterize_ = false;
  double rasterizationScale_ = 1;
  double contentsScale_ = 1;
  int displayRequests_ = 0;
  std::shared_ptr<UIImage> contents_;
  bool masksToBounds_ = false;
};
