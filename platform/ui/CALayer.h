#pragma once
// The drawing properties behind a view: corner radius, border, shadow and contents image,
// and the drawing a layer class does itself (drawInContext). Owned by its view (which also
// answers its geometry, background and clipping). A layer may hold sublayers, drawn over its
// own drawing with their frames, transforms and opacity, and explicit animations under keys
// on the hand-driven clock. A layer joining or leaving a window's layer tree runs its
// delegate's action for kCAOnOrderIn or kCAOnOrderOut. Superlayers and delegates are weak.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGPath.h"
#include "platform/ui/CAAnimation.h"
#include "platform/runtime/NSObject.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"

class CALayerDelegate;
class CGContext;
class UIImage;

// How contents fill the bounds: stretched, or fitted whole keeping their aspect ratio.
inline constexpr const char* kCAGravityResize = "resize";
inline constexpr const char* kCAGravityResizeAspect = "resizeAspect";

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
  std::string contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(const std::string& gravity) { contentsGravity_ = gravity; }
  // The same flag as the view's clipsToBounds.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m) { masksToBounds_ = m; }

  // Marks the layer's own drawing as out of date; counted, drawn at the next render.
  void setNeedsDisplay() { ++displayRequests_; }
  int displayRequests() const { return displayRequests_; }
  // The layer class's own drawing into `context`, in the layer's bounds (`bounds`, top-left
  // origin), after its contents image. Nothing for a plain layer.
  virtual void drawInContext(CGContext& /*context*/, const CGRect& /*bounds*/) {}

  // Running view animations of this layer's view end now, their completions told "not
  // finished"; explicit animations go too, their delegates told the same.
  void removeAllAnimations();
  // The properties a view animation moves ("position", "bounds", "opacity", "transform",
  // "backgroundColor"), then the keys of explicit animations in the order they were added.
  std::vector<std::string> animationKeys() const;

  // ---- sublayers (a view's own layer takes its geometry from the view) ----
  // In the superlayer's coordinates; the bounds are the frame's size at the origin.
  CGRect frame() const { return frame_; }
  virtual void setFrame(const CGRect& frame) { frame_ = frame; }
  CGRect bounds() const { return CGRect{{0, 0}, frame_.size}; }
  // The frame moved by running "transform.translation.x" and "transform.translation.y"
  // animations, at the clock's now.
  CGRect presentationFrame() const;
  double opacity() const { return opacity_; }
  void setOpacity(double opacity) { opacity_ = opacity; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  // A sublayer's own fill under its contents; none is clear.
  std::optional<UIColor> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<UIColor> color) { backgroundColor_ = std::move(color); }
  // A turn or scale about the bounds' centre (a rotation about z is its affine part).
  CGAffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(const CGAffineTransform& t) { transform_ = t; }
  // Only where the mask layer (in this layer's bounds) is opaque does this layer show.
  std::shared_ptr<CALayer> mask() const { return mask_; }
  void setMask(std::shared_ptr<CALayer> mask) { mask_ = std::move(mask); }
  std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
  const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
  // Adds on top (or at the index, clamped); a layer with another superlayer leaves it first.
  void addSublayer(const std::shared_ptr<CALayer>& layer);
  void insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index);
  void removeFromSuperlayer();

  // ---- the delegate and the visible tree ----
  std::shared_ptr<CALayerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CALayerDelegate> delegate) { delegate_ = std::move(delegate); }
  // In a window's layer tree: a view's own layer while the view is in a window, and the
  // sublayers of such a layer. Set by the view; a change runs the delegate's order-in or
  // order-out action on this layer and its sublayers.
  bool isInVisibleTree() const { return inVisibleTree_; }
  void setInVisibleTree(bool visible);

  // ---- explicit animations ----
  // Runs the animation from now; one already under the key is replaced (told not finished).
  void addAnimation(const std::shared_ptr<CAAnimation>& animation, const std::string& key);
  std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
  // The animation leaves; if it had not finished its delegate is told not finished.
  void removeAnimationForKey(const std::string& key);
  // The value on screen now of a property an explicit animation is moving; none when no
  // running animation moves it (the model value is on screen).
  std::optional<CAAnimationValue> presentationValue(const std::string& keyPath) const;
  // The opacity on screen now.
  double presentationOpacity() const;
  // The affine transform on screen now: the model's, turned as a running
  // "transform.rotation.z" animation has it.
  CGAffineTransform presentationAffineTransform() const;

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
  std::string contentsGravity_ = kCAGravityResize;
  bool masksToBounds_ = false;
  std::optional<UIColor> backgroundColor_;
  CGAffineTransform transform_ = CGAffineTransformIdentity;
  std::shared_ptr<CALayer> mask_;

  struct Animation {
    std::string key;
    std::shared_ptr<CAAnimation> animation;
    double begin = 0;
    uint64_t timer = 0;
    bool finished = false;
  };
  void animationTimeUp(const std::shared_ptr<CAAnimation>& animation);
  // The model's value of a property, where an animation without a start value starts:
  // only the turn ("transform.rotation.z") is given; others keep their old meaning.
  std::optional<CAAnimationValue> modelValue(const std::string& keyPath) const;
  void detachAnimation(std::vector<Animation>::iterator it);

  CGRect frame_;
  double opacity_ = 1;
  bool hidden_ = false;
  bool inVisibleTree_ = false;
  std::weak_ptr<CALayerDelegate> delegate_;
  std::weak_ptr<CALayer> superlayer_;
  std::vector<std::shared_ptr<CALayer>> sublayers_;
  std::vector<Animation> animations_;
};
