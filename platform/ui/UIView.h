#pragma once
// A rectangle on screen with a tree of subviews. Parents hold children strongly; a child
// points to its parent weakly. Geometry is bounds + center + transform (frame is derived);
// layout waits for the next main-queue turn or layoutIfNeeded(). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/LiveObjectCount.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIResponder.h"

class CGContext;
class UIGestureRecognizer;
class UIWindow;

// UIViewContentMode, as the platform numbers it.
enum class UIViewContentMode : int64_t {
  ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Redraw = 3, Center = 4, Top = 5, Bottom = 6,
  Left = 7, Right = 8, TopLeft = 9, TopRight = 10, BottomLeft = 11, BottomRight = 12
};

// Where content of `contentSize` goes in `bounds` for a content mode.
CGRect UIViewContentModeRect(UIViewContentMode mode, CGSize contentSize, CGRect bounds);

// UIViewAnimationOptions bits the layer honours.
inline constexpr int64_t UIViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr int64_t UIViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr int64_t UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr int64_t UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr int64_t UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr int64_t UIViewAnimationOptionCurveLinear = 3 << 16;
inline constexpr int64_t UIViewAnimationOptionTransitionCrossDissolve = 5 << 20;

class UIView : public UIResponder {
 public:
  UIView();
  explicit UIView(const CGRect& frame);
  // Views alive in the process.
  static int64_t liveCount() { return LiveObjectCount<UIView>::alive(); }

  // ---- geometry ----
  CGRect frame() const;
  void setFrame(const CGRect& frame);
  CGRect bounds() const { return bounds_; }
  void setBounds(const CGRect& bounds);
  CGPoint center() const { return center_; }
  void setCenter(const CGPoint& center);
  CGAffineTransform transform() const { return transform_; }
  void setTransform(const CGAffineTransform& t);

  // ---- appearance ----
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden) { hidden_ = hidden; }
  std::optional<UIColor> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<UIColor> color);
  bool clipsToBounds() const { return layer_ && layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer()->setMasksToBounds(clips); }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  // Stored for the views that ask for it; touch delivery does not read it.
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
  int64_t tag() const { return tag_; }
  // UIUserInterfaceStyle this view and its subviews keep: 0 unspecified, 1 light, 2 dark.
  int64_t overrideUserInterfaceStyle() const { return overrideUserInterfaceStyle_; }
  void setOverrideUserInterfaceStyle(int64_t style) { overrideUserInterfaceStyle_ = style; }
  void setTag(int64_t tag) { tag_ = tag; }
  UIViewContentMode contentMode() const { return contentMode_; }
  void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
  // Made on first use: most views (a map's marker views) never need theirs.
  std::shared_ptr<CALayer> layer() const;
  // Insets of the window's unsafe areas (status bar, notch, home indicator) over this view.
  UIEdgeInsets safeAreaInsets() const;

  // ---- tree ----
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }
  // Back to front. A removed view leaves an empty slot that the next look at the list (or the
  // next insertion below the top) closes, so views come off in any order at constant cost.
  const std::vector<std::shared_ptr<UIView>>& subviews() const;
  void addSubview(const std::shared_ptr<UIView>& view);
  void insertSubview(const std::shared_ptr<UIView>& view, size_t atIndex);
  void insertSubviewAbove(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
  void insertSubviewBelow(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
  void bringSubviewToFront(const std::shared_ptr<UIView>& view);
  void sendSubviewToBack(const std::shared_ptr<UIView>& view);
  void exchangeSubviewAtIndex(size_t index1, size_t withSubviewAtIndex);
  void removeFromSuperview();
  bool isDescendantOfView(const UIView* view) const;
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<UIView> viewWithTag(int64_t tag);
  // The window at the root of the tree, if the tree is in one.
  std::shared_ptr<UIWindow> window() const;

  // ---- layout ----
  // Marks the view; its window lays out on the next main-queue turn.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual CGSize sizeThatFits(CGSize) const { return bounds_.size; }
  void sizeToFit();
  // Views that draw through a surface of their own refresh it here too.
  virtual void setNeedsDisplay() { ++displayRequests_; }

  // ---- hit testing and conversion ----
  // The deepest visible, interactive descendant containing the point (in this view's
  // bounds coordinates), or null.
  virtual std::shared_ptr<UIView> hitTest(CGPoint point);
  virtual bool pointInside(CGPoint point) const;
  // convertPoint:toView: with null meaning the window. The from-direction forms carry
  // "From" in their names, since both directions take the same arguments.
  CGPoint convertPoint(CGPoint point, const UIView* toView) const;
  CGPoint convertPointFrom(CGPoint point, const UIView* fromView) const;
  CGRect convertRect(CGRect rect, const UIView* toView) const;
  CGRect convertRectFrom(CGRect rect, const UIView* fromView) const;

  // ---- gestures ----
  void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  // Told after any view added a recognizer, in the order observers were added (for
  // categories that track recognizers as they are added). Main thread only; they stay.
  using GestureRecognizerObserver = std::function<void(UIView& view, const std::shared_ptr<UIGestureRecognizer>&)>;
  static void addGestureRecognizerObserver(GestureRecognizerObserver observer);
  void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  // Asked before a recognizer attached to this view begins; NO makes it fail.
  virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }

  // ---- drawing ----
  // Draws this view's own content (not its background, border or subviews) in its bounds.
  virtual void drawRect(CGContext&, CGRect) {}
  // Texts this view shows, for finding it by title.
  virtual std::vector<std::string> accessibilityTitles() const { return {}; }

  // ---- animations (they run on the hand-driven clock) ----
  static void animateWithDuration(double duration, std::function<void()> animations,
                                  std::function<void(bool)> completion = nullptr);
  static void animateWithDuration(double duration, double delay, int64_t options, std::function<void()> animations,
                                  std::function<void(bool)> completion);
  static void animateWithDuration(double duration, double delay, double usingSpringWithDamping,
                                  double initialSpringVelocity, int64_t options, std::function<void()> animations,
                                  std::function<void(bool)> completion);
  static void animateKeyframesWithDuration(double duration, double delay, int64_t options,
                                           std::function<void()> animations, std::function<void(bool)> completion);
  // Inside an animateKeyframes block: start and duration relative to the whole (0..1).
  static void addKeyframeWithRelativeStartTime(double frameStartTime, double relativeDuration,
                                               std::function<void()> animations);
  static void transitionWithView(const std::shared_ptr<UIView>& view, double duration, int64_t options,
                                 std::function<void()> animations, std::function<void(bool)> completion);
  static void transitionFromView(const std::shared_ptr<UIView>& fromView, const std::shared_ptr<UIView>& toView,
                                 double duration, int64_t options, std::function<void(bool)> completion);
  static void performWithoutAnimation(const std::function<void()>& actions);
  // The platform's older animation block: changes between begin and commit are animated.
  static void beginAnimations();
  static void commitAnimations();
  static int animationBlocksCommitted();

  // What is on screen now: the model values, moved along by running animations.
  struct Presentation {
    CGPoint center;
    CGRect bounds;
    double alpha = 1;
    CGAffineTransform transform;
    std::optional<UIColor> backgroundColor;
  };
  Presentation presentation() const;

  int TEST_displayRequests() const { return displayRequests_; }

 protected:
  // For view classes with their own layer class.
  explicit UIView(std::shared_ptr<CALayer> layer);
  virtual void layoutSubviews() {}
  virtual void willMoveToSuperview(UIView* /*newSuperview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(UIView* /*subview*/) {}
  virtual void willRemoveSubview(UIView* /*subview*/) {}

 protected:
  // One step up or down the tree: this view's bounds space and its superview's.
  CGPoint toSuperview(CGPoint p) const;
  CGPoint fromSuperview(CGPoint p) const;

 private:
  LiveObjectCount<UIView> live_;
  static std::vector<GestureRecognizerObserver>& gestureRecognizerObservers();
  void attach(std::shared_ptr<UIView> view, size_t index);  // by value: callers may pass a sibling slot
  // Empties the child's slot; the child must be a subview of this view.
  void takeSubview(const UIView& child);
  void closeSubviewGaps() const;
  // The subview's place among the subviews, if it is one.
  std::optional<size_t> indexOfSubview(const std::shared_ptr<UIView>& view) const;
  void notifyWindowChange();
  const UIView* root() const;
  CGPoint toRootSpace(CGPoint p) const;
  CGPoint fromRootSpace(CGPoint p) const;

  CGRect bounds_;
  CGPoint center_;
  CGAffineTransform transform_;
  double alpha_ = 1;
  std::optional<UIColor> backgroundColor_;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  int64_t tag_ = 0;
  int64_t overrideUserInterfaceStyle_ = 0;
  UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
  bool needsLayout_ = false;
  int displayRequests_ = 0;
  mutable std::shared_ptr<CALayer> layer_;
  std::weak_ptr<UIView> superview_;
  // With null slots of removed views until closeSubviewGaps() runs.
  mutable std::vector<std::shared_ptr<UIView>> subviews_;
  mutable size_t subviewGaps_ = 0;
  size_t indexInSuperview_ = 0;  // this view's slot in its superview's subviews_
  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
};
