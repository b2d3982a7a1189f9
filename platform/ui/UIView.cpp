/*
 * Keeps a tree of rectangles and gives it geometry, layout, hit testing, gestures and animation.
 * Bounds, centre and transform are the stored geometry; the frame is computed from them, and
 * setters pass the animation code both the value on screen and the new one. A parent owns its
 * subviews, while a subview points back weakly and remembers its slot in the parent's list.
 * Changes of size or parent mark views for layout, which the window schedules and layoutIfNeeded
 * carries out from parent to child.
 */
#include "platform/ui/UIView.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIViewAnimation.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/foundation/MainThreadCheck.h"

namespace {
// Counts calls of commitAnimations; the block-based animation calls do not add to it.
int committedBlocks = 0;  // main thread only

using Value = UIViewAnimation::Value;
// Properties of different shapes are packed into the same six numbers so one animation path serves
// them all. The order here must match the order in which presentation() unpacks them.
Value pack(CGPoint p) { return {p.x, p.y, 0, 0, 0, 0}; }
Value pack(const CGRect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height, 0, 0}; }
Value pack(double v) { return {v, 0, 0, 0, 0, 0}; }
Value pack(const CGAffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
Value pack(const UIColor& c) { return {c.red, c.green, c.blue, c.alpha, 0, 0}; }
}  // namespace

UIView::UIView() = default;

UIView::UIView(std::shared_ptr<CALayer> layer) : layer_(layer ? std::move(layer) : std::make_shared<CALayer>()) {}

UIView::UIView(const CGRect& frame) : UIView() { setFrame(frame); }

std::shared_ptr<CALayer> UIView::layer() const {
  // Made on first request. Its visibility has to be set here because notifyWindowChange passes
  // over a view that has no layer yet.
  if (!layer_) {
    layer_ = std::make_shared<CALayer>();
    // A view still being made has no window.
    if (!weak_from_this().expired()) layer_->setInVisibleTree(window() != nullptr);
  }
  return layer_;
}

CGRect UIView::frame() const {
  // The rectangle is centred on zero so the transform turns it about its middle. A 100 by 40 view
  // centred at (50, 20) and given a quarter turn has the frame (30, -30, 40, 100).
  CGRect local = CGRectMake(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height);
  return CGRectOffset(CGRectApplyAffineTransform(local, transform_), center_.x, center_.y);
}

void UIView::setFrame(const CGRect& frame) {
  auto f = CGRectStandardize(frame);
  setCenter({CGRectGetMidX(f), CGRectGetMidY(f)});
  // With a transform the frame is only approximate, as on the platform: keep the size. Quarter
  // turns map rectangles onto rectangles, so there the size is exact (the sides exchanged).
  const auto near = [](double v, double w) { return std::abs(v - w) < 1e-9; };
  const CGAffineTransform& t = transform_;
  if (CGAffineTransformIsIdentity(t)) {
    // The bounds origin is kept, so setting a frame does not shift what the subviews show.
    setBounds(CGRect{bounds_.origin, f.size});
  } else if (near(t.b, 0) && near(t.c, 0) && near(std::abs(t.a), 1) && near(std::abs(t.d), 1)) {
    setBounds(CGRect{bounds_.origin, f.size});
  } else if (near(t.a, 0) && near(t.d, 0) && near(std::abs(t.b), 1) && near(std::abs(t.c), 1)) {
    setBounds(CGRect{bounds_.origin, CGSizeMake(f.size.height, f.size.width)});
  }
}

void UIView::setBounds(const CGRect& bounds) {
  VEXO_DCHECK_MAIN_THREAD();
  if (bounds == bounds_) return;
  // Read before the assignment, so a change made while an animation is running can continue from
  // what is on screen and not jump from the old model value.
  const Presentation before = presentation();
  const bool resized = bounds.size != bounds_.size;
  bounds_ = bounds;
  UIViewAnimation::record(*this, UIViewAnimation::Property::Bounds, pack(before.bounds), pack(bounds_));
  if (resized) {
    setNeedsLayout();
    // The parent may place its subviews by their sizes. Moving the centre asks for no layout.
    if (auto parent = superview()) parent->setNeedsLayout();
  } else {
    setNeedsLayout();  // the origin moved what the subviews show
  }
}

void UIView::setCenter(const CGPoint& center) {
  VEXO_DCHECK_MAIN_THREAD();
  if (center == center_) return;
  const CGPoint before = presentation().center;
  center_ = center;
  UIViewAnimation::record(*this, UIViewAnimation::Property::Position, pack(before), pack(center_));
}

void UIView::setTransform(const CGAffineTransform& t) {
  if (t == transform_) return;
  const auto before = presentation().transform;
  transform_ = t;
  UIViewAnimation::record(*this, UIViewAnimation::Property::Transform, pack(before), pack(transform_));
}

void UIView::setAlpha(double alpha) {
  // Clamped before the comparison, so setting 1.5 on an opaque view counts as no change.
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  const double before = presentation().alpha;
  alpha_ = alpha;
  UIViewAnimation::record(*this, UIViewAnimation::Property::Opacity, pack(before), pack(alpha_));
}

void UIView::setBackgroundColor(std::optional<UIColor> color) {
  if (color == backgroundColor_) return;
  // A missing colour is treated as clear, which gives a fade to or from no background two ends to
  // run between.
  const auto before = presentation().backgroundColor.value_or(UIColor::clearColor());
  backgroundColor_ = color;
  UIViewAnimation::record(*this, UIViewAnimation::Property::BackgroundColor, pack(before),
                          pack(color.value_or(UIColor::clearColor())));
}

UIView::Presentation UIView::presentation() const {
  using P = UIViewAnimation::Property;
  Presentation out;
  auto c = UIViewAnimation::present(*this, P::Position, pack(center_));
  out.center = {c[0], c[1]};
  auto b = UIViewAnimation::present(*this, P::Bounds, pack(bounds_));
  out.bounds = CGRectMake(b[0], b[1], b[2], b[3]);
  out.alpha = UIViewAnimation::present(*this, P::Opacity, pack(alpha_))[0];
  auto t = UIViewAnimation::present(*this, P::Transform, pack(transform_));
  out.transform = {t[0], t[1], t[2], t[3], t[4], t[5]};
  out.backgroundColor = backgroundColor_;
  auto model = pack(backgroundColor_.value_or(UIColor::clearColor()));
  auto bg = UIViewAnimation::present(*this, P::BackgroundColor, model);
  // The optional is replaced only when the presented value differs from the model. Otherwise a
  // view without a background would come out with an explicit clear colour.
  if (bg != model) out.backgroundColor = UIColor{bg[0], bg[1], bg[2], bg[3]};
  return out;
}

// Measures how far the view reaches past the safe rectangle on each side, in window coordinates.
// With a top inset of 40, a view starting at y = 10 gets 30 and one starting at y = 60 gets 0.
UIEdgeInsets UIView::safeAreaInsets() const {
  auto w = window();
  if (!w) return UIEdgeInsetsZero;
  auto safe = UIEdgeInsetsInsetRect(w->bounds(), w->windowSafeAreaInsets());
  auto mine = convertRect(bounds_, w.get());
  UIEdgeInsets out;
  out.top = std::max(0.0, CGRectGetMinY(safe) - CGRectGetMinY(mine));
  out.left = std::max(0.0, CGRectGetMinX(safe) - CGRectGetMinX(mine));
  out.bottom = std::max(0.0, CGRectGetMaxY(mine) - CGRectGetMaxY(safe));
  out.right = std::max(0.0, CGRectGetMaxX(mine) - CGRectGetMaxX(safe));
  return out;
}

// ---- tree ----

const std::vector<std::shared_ptr<UIView>>& UIView::subviews() const {
  closeSubviewGaps();
  return subviews_;
}

// Squeezes out the null slots that takeSubview leaves, keeping the order and renumbering the views
// that stay: [A, null, C] becomes [A, C] with C at 1. Code that reads the list by position must
// call this first.
void UIView::closeSubviewGaps() const {
  if (subviewGaps_ == 0) return;
  size_t kept = 0;
  for (auto& slot : subviews_) {
    if (!slot) continue;
    slot->indexInSuperview_ = kept;
    // The test avoids moving a pointer onto itself while no gap has been passed.
    if (&subviews_[kept] != &slot) subviews_[kept] = std::move(slot);
    ++kept;
  }
  subviews_.resize(kept);
  subviewGaps_ = 0;
}

// Leaves a null in place of erasing, so removing many subviews in a row does not shift the rest
// each time. The child's stored index must be right, which is why every reordering renumbers.
void UIView::takeSubview(const UIView& child) {
  auto& slot = subviews_[child.indexInSuperview_];
  assert(slot.get() == &child);
  slot.reset();
  // Once the list is nothing but gaps it can be emptied at once.
  if (++subviewGaps_ == subviews_.size()) subviews_.clear(), subviewGaps_ = 0;
}

std::optional<size_t> UIView::indexOfSubview(const std::shared_ptr<UIView>& view) const {
  // The stored index means something only within the view's current parent, so that is checked
  // first. Gaps are closed before reading it because closing them can change it.
  if (!view || view->superview_.lock().get() != this) return std::nullopt;
  closeSubviewGaps();
  return view->indexInSuperview_;
}

// Adds a view, moves it from another parent, or reorders it within this one. The index counts live
// subviews after the view has left its old slot. A view that is this one or an ancestor is turned
// away, since it would close the tree into a loop.
void UIView::attach(std::shared_ptr<UIView> view, size_t index) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  const bool sameParent = view->superview().get() == this;
  // Taken before detaching, because the window is found by climbing the superviews.
  const auto oldWindow = view->window();
  if (!sameParent) view->willMoveToSuperview(this);
  if (auto parent = view->superview()) {
    if (!sameParent) parent->willRemoveSubview(view.get());
    parent->takeSubview(*view);  // `view` keeps it alive
    if (!sameParent) view->superview_.reset();
  }
  // Compared with the number of live subviews, not slots. SIZE_MAX from addSubview ends up here.
  if (index >= subviews_.size() - subviewGaps_) {
    // On top: the gaps below can wait.
    view->indexInSuperview_ = subviews_.size();
    subviews_.push_back(view);
  } else {
    closeSubviewGaps();
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
    // The insertion pushed the later subviews up by one, so their stored indexes must follow.
    for (size_t i = index; i < subviews_.size(); ++i) subviews_[i]->indexInSuperview_ = i;
  }
  view->superview_ = weakAs<UIView>();
  // A reorder ends here: the hooks, window notices and layout requests below belong to a change of
  // parent.
  if (sameParent) return;
  view->didMoveToSuperview();
  didAddSubview(view.get());
  // Moving between parents in the same window sends no window notice.
  if (view->window() != oldWindow) view->notifyWindowChange();
  view->setNeedsLayout();
  setNeedsLayout();
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { attach(view, SIZE_MAX); }

void UIView::insertSubview(const std::shared_ptr<UIView>& view, size_t atIndex) { attach(view, atIndex); }

void UIView::insertSubviewAbove(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
  const auto at = indexOfSubview(sibling);
  if (!at) return addSubview(view);
  size_t index = *at + 1;
  // Taking the view out of its old slot shifts the sibling down. In [A, B, C], putting A above B
  // starts with index 2; A sat at 0, so it drops to 1 and the result is [B, A, C].
  if (const auto cur = indexOfSubview(view); cur && *cur < index) --index;
  attach(view, index);
}

void UIView::insertSubviewBelow(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
  const auto at = indexOfSubview(sibling);
  if (!at) return addSubview(view);
  size_t index = *at;
  // The same shift as above: moving A below C in [A, B, C] turns index 2 into 1, giving [B, A, C].
  if (const auto cur = indexOfSubview(view); cur && *cur < index) --index;
  attach(view, index);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
  // Reorders existing subviews only; a view with another parent is left where it is.
  if (view && view->superview().get() == this) attach(view, SIZE_MAX);
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
  if (view && view->superview().get() == this) attach(view, 0);
}

void UIView::exchangeSubviewAtIndex(size_t index1, size_t index2) {
  // Closed first so that the caller's indexes, counted over live subviews, match the slots.
  closeSubviewGaps();
  if (index1 >= subviews_.size() || index2 >= subviews_.size()) return;
  std::swap(subviews_[index1], subviews_[index2]);
  subviews_[index1]->indexInSuperview_ = index1;
  subviews_[index2]->indexInSuperview_ = index2;
}

void UIView::removeFromSuperview() {
  VEXO_DCHECK_MAIN_THREAD();
  auto parent = superview_.lock();
  if (!parent) return;
  // The parent's list may hold the last owning pointer; this one keeps the view alive through the
  // hooks that follow takeSubview.
  auto self = selfAs<UIView>();
  const bool hadWindow = window() != nullptr;
  willMoveToSuperview(nullptr);
  // Called while the child is still in the list and still knows its parent.
  parent->willRemoveSubview(this);
  parent->takeSubview(*this);
  superview_.reset();
  didMoveToSuperview();
  if (hadWindow) notifyWindowChange();
  parent->setNeedsLayout();
}

void UIView::notifyWindowChange() {
  if (layer_) layer_->setInVisibleTree(window() != nullptr);
  didMoveToWindow();
  // Walks a copy, since a didMoveToWindow override may add or remove views. The view itself is
  // told before its subviews.
  for (const auto& child : std::vector<std::shared_ptr<UIView>>(subviews())) child->notifyWindowChange();
}

// A view counts as its own descendant; a null argument gives false.
bool UIView::isDescendantOfView(const UIView* view) const {
  for (const UIView* v = this; v; v = v->superview_.lock().get())
    if (v == view) return true;
  return false;
}

// Searches depth first, starting with the view itself, and returns the first match in subview
// order.
std::shared_ptr<UIView> UIView::viewWithTag(int64_t tag) {
  if (tag_ == tag) return selfAs<UIView>();
  for (const auto& child : subviews())
    if (auto found = child->viewWithTag(tag)) return found;
  return nullptr;
}

std::shared_ptr<UIWindow> UIView::window() const {
  // Up by plain pointers, owning only the top: every view added or laid out asks.
  const UIView* top = root();
  auto* window = dynamic_cast<const UIWindow*>(top);
  if (!window) return nullptr;
  // shared_from_this yields a pointer to the base type; this constructor shares that ownership
  // while pointing at the window.
  return std::shared_ptr<UIWindow>(std::const_pointer_cast<NSObject>(window->shared_from_this()),
                                   const_cast<UIWindow*>(window));
}

// ---- layout ----

void UIView::setNeedsLayout() {
  // Set even outside a window, where no pass is scheduled, so the request is still there when
  // layout next reaches the view.
  needsLayout_ = true;
  if (weak_from_this().expired()) return;  // still being made: nothing can be on screen yet
  if (auto w = window()) w->scheduleLayoutPass();
}

void UIView::layoutIfNeeded() {
  VEXO_DCHECK_MAIN_THREAD();
  if (needsLayout_) {
    // Cleared before the calls below, so a request made during layout survives for a later pass.
    needsLayout_ = false;
    auto self = selfAs<UIView>();  // layoutSubviews may remove us
    auto controller = UIViewController::controllerOfView(*this);
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller) controller->viewDidLayoutSubviews();
  }
  // Visited even when this view needed nothing, because a subview's request does not mark its
  // ancestors. Going parent first means sizes set above are laid out below in the same walk.
  for (const auto& child : std::vector<std::shared_ptr<UIView>>(subviews())) child->layoutIfNeeded();
}

void UIView::sizeToFit() {
  auto size = sizeThatFits(bounds_.size);
  // Read before resizing so the origin stays put; changing the bounds alone would grow the view
  // about its centre.
  auto f = frame();
  setFrame(CGRect{f.origin, size});
}

// ---- hit testing and conversion ----

std::shared_ptr<UIView> UIView::hitTest(CGPoint point) {
  // Returning here also shuts out the whole subtree.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  // Subviews reaching outside these bounds cannot be hit there.
  if (!pointInside(point)) return nullptr;
  const auto& children = subviews();
  // Later subviews lie on top, so the search runs backwards. The view itself answers when none of
  // them does.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto child = *it;
    if (auto hit = child->hitTest(child->fromSuperview(point))) return hit;
  }
  return selfAs<UIView>();
}

bool UIView::pointInside(CGPoint point) const { return CGRectContainsPoint(bounds_, point); }

// Measures the point from the middle of the bounds, transforms it and adds the centre. With bounds
// (0, 100, 200, 200) and centre (100, 100), the point (10, 110) is (-90, -90) from the middle and
// lands at (10, 10).
CGPoint UIView::toSuperview(CGPoint p) const {
  CGPoint d{p.x - (bounds_.origin.x + bounds_.size.width / 2), p.y - (bounds_.origin.y + bounds_.size.height / 2)};
  auto t = CGPointApplyAffineTransform(d, transform_);
  return {center_.x + t.x, center_.y + t.y};
}

// Undoes toSuperview step by step; the two must be changed together.
CGPoint UIView::fromSuperview(CGPoint p) const {
  auto d = CGPointApplyAffineTransform({p.x - center_.x, p.y - center_.y}, CGAffineTransformInvert(transform_));
  return {d.x + bounds_.origin.x + bounds_.size.width / 2, d.y + bounds_.origin.y + bounds_.size.height / 2};
}

const UIView* UIView::root() const {
  const UIView* v = this;
  while (auto parent = v->superview_.lock()) v = parent.get();
  return v;
}

// Root space is the space the root view's frame is in: the screen, for a window.
CGPoint UIView::toRootSpace(CGPoint p) const {
  for (const UIView* v = this; v; v = v->superview_.lock().get()) p = v->toSuperview(p);
  return p;
}

CGPoint UIView::fromRootSpace(CGPoint p) const {
  std::vector<const UIView*> chain;
  for (const UIView* v = this; v; v = v->superview_.lock().get()) chain.push_back(v);
  // The chain was gathered upwards, but the conversion has to run from the root down.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
  return p;
}

CGPoint UIView::convertPoint(CGPoint point, const UIView* toView) const {
  // Null means the window, or the topmost view when the tree is not in one.
  if (!toView) {
    auto w = window();
    toView = w ? static_cast<const UIView*>(w.get()) : root();
  }
  if (toView == this) return point;
  // Going by way of root space also works between two windows, whose frames both lie in screen
  // coordinates.
  return toView->fromRootSpace(toRootSpace(point));
}

CGPoint UIView::convertPointFrom(CGPoint point, const UIView* fromView) const {
  if (!fromView) {
    auto w = window();
    fromView = w ? static_cast<const UIView*>(w.get()) : root();
  }
  return fromView->convertPoint(point, this);
}

namespace {
template <class Convert>
CGRect convertCorners(const CGRect& rect, Convert convert) {
  // Returns the upright box around the four converted corners, so a rotated rectangle grows: a 10
  // by 10 square turned 45 degrees comes out about 14.1 wide.
  auto r = CGRectStandardize(rect);
  CGPoint corners[4] = {r.origin, {CGRectGetMaxX(r), r.origin.y}, {r.origin.x, CGRectGetMaxY(r)}, {CGRectGetMaxX(r), CGRectGetMaxY(r)}};
  // Starts from the null rectangle because a zero one would stretch the box to include the origin.
  CGRect out = CGRectNull;
  for (auto& c : corners) {
    auto p = convert(c);
    out = CGRectUnion(out, CGRectMake(p.x, p.y, 0, 0));
  }
  return out;
}
}  // namespace

CGRect UIView::convertRect(CGRect rect, const UIView* toView) const {
  return convertCorners(rect, [&](CGPoint p) { return convertPoint(p, toView); });
}

CGRect UIView::convertRectFrom(CGRect rect, const UIView* fromView) const {
  return convertCorners(rect, [&](CGPoint p) { return convertPointFrom(p, fromView); });
}

// ---- gestures ----

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time. Adding it again to the same view moves it to the
  // end and does not list it twice.
  if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
  recognizers_.push_back(recognizer);
  recognizer->setView(weakAs<UIView>());
  // Observers hear of it once it is attached. The list is copied so that one of them may register
  // another while being called.
  for (const auto& observer : std::vector<GestureRecognizerObserver>(gestureRecognizerObservers())) observer(*this, recognizer);
}

std::vector<UIView::GestureRecognizerObserver>& UIView::gestureRecognizerObservers() {
  // Built on first use, so observers can be registered while other globals are still being
  // initialised.
  static std::vector<GestureRecognizerObserver> observers;
  return observers;
}

void UIView::addGestureRecognizerObserver(GestureRecognizerObserver observer) {
  if (observer) gestureRecognizerObservers().push_back(std::move(observer));
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
  if (it == recognizers_.end()) return;
  recognizers_.erase(it);
  recognizer->setView({});
}

// ---- animations ----

void UIView::animateWithDuration(double duration, std::function<void()> animations, std::function<void(bool)> completion) {
  animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, int64_t options, std::function<void()> animations,
                                 std::function<void(bool)> completion) {
  // The block runs at once between begin and commit, and the property setters it calls record into
  // the open animation. Nothing here waits for the duration.
  UIViewAnimation::begin({duration, delay, options, 0});
  if (animations) animations();
  UIViewAnimation::commit(std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, double damping, double, int64_t options,
                                 std::function<void()> animations, std::function<void(bool)> completion) {
  // A damping of zero or less becomes 1, keeping this call distinct from the plain ones, which
  // pass 0.
  UIViewAnimation::begin({duration, delay, options, damping > 0 ? damping : 1});
  if (animations) animations();
  UIViewAnimation::commit(std::move(completion));
}

void UIView::animateKeyframesWithDuration(double duration, double delay, int64_t options,
                                          std::function<void()> animations, std::function<void(bool)> completion) {
  // Keyframes run linearly within their slices unless a curve is asked for.
  UIViewAnimation::begin({duration, delay, options ? options : UIViewAnimationOptionCurveLinear, 0});
  if (animations) animations();
  UIViewAnimation::commit(std::move(completion));
}

void UIView::addKeyframeWithRelativeStartTime(double start, double relativeDuration, std::function<void()> animations) {
  UIViewAnimation::keyframe(start, relativeDuration, animations);
}

void UIView::transitionWithView(const std::shared_ptr<UIView>&, double duration, int64_t options,
                                std::function<void()> animations, std::function<void(bool)> completion) {
  // A transition shows the change as a whole (a snapshot effect): the changes land at once
  // and the block still takes its time.
  UIViewAnimation::withoutAnimation(animations);
  UIViewAnimation::Timing timing{duration, 0, options, 0};
  // The changes were made outside this block, so it records none and needs the flag to last its
  // duration.
  timing.timedEvenIfEmpty = true;
  UIViewAnimation::begin(timing);
  UIViewAnimation::commit(std::move(completion));
}

void UIView::transitionFromView(const std::shared_ptr<UIView>& fromView, const std::shared_ptr<UIView>& toView,
                                double duration, int64_t options, std::function<void(bool)> completion) {
  transitionWithView(fromView, duration, options, [fromView, toView] {
    if (!fromView || !toView) return;
    if (auto parent = fromView->superview()) {
      // Inserted before the old view is removed, because the old view supplies both the parent and
      // the position.
      parent->insertSubviewAbove(toView, fromView);
      fromView->removeFromSuperview();
    }
  }, std::move(completion));
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) { UIViewAnimation::withoutAnimation(actions); }

// Opens a block that stays open until commitAnimations, so the two calls must be paired.
void UIView::beginAnimations() { UIViewAnimation::begin({0.2, 0, 0, 0}); }
void UIView::commitAnimations() {
  UIViewAnimation::commit(nullptr);
  ++committedBlocks;
}
int UIView::animationBlocksCommitted() { return committedBlocks; }

CGRect UIViewContentModeRect(UIViewContentMode mode, CGSize c, CGRect b) {
  // An empty content size has no proportions and would divide by zero below.
  if (c.width <= 0 || c.height <= 0) return b;
  const double bw = b.size.width, bh = b.size.height;
  // The factors say how much of the free room goes before the content: 0 none, 0.5 half, 1 all.
  // Content larger than the bounds has negative room and hangs over.
  auto place = [&](double w, double h, double fx, double fy) {
    return CGRectMake(b.origin.x + (bw - w) * fx, b.origin.y + (bh - h) * fy, w, h);
  };
  switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw: return b;
    case UIViewContentMode::ScaleAspectFit:
    case UIViewContentMode::ScaleAspectFill: {
      const double sx = bw / c.width, sy = bh / c.height;
      // For 200 by 100 content in 100 by 100 bounds the scales are 0.5 and 1. Fit takes 0.5,
      // giving 100 by 50 placed 25 down; fill takes 1, giving 200 by 100 that starts 50 left of
      // the bounds.
      const double s = mode == UIViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return place(c.width * s, c.height * s, 0.5, 0.5);
    }
    case UIViewContentMode::Center: return place(c.width, c.height, 0.5, 0.5);
    case UIViewContentMode::Top: return place(c.width, c.height, 0.5, 0);
    case UIViewContentMode::Bottom: return place(c.width, c.height, 0.5, 1);
    case UIViewContentMode::Left: return place(c.width, c.height, 0, 0.5);
    case UIViewContentMode::Right: return place(c.width, c.height, 1, 0.5);
    case UIViewContentMode::TopLeft: return place(c.width, c.height, 0, 0);
    case UIViewContentMode::TopRight: return place(c.width, c.height, 1, 0);
    case UIViewContentMode::BottomLeft: return place(c.width, c.height, 0, 1);
    case UIViewContentMode::BottomRight: return place(c.width, c.height, 1, 1);
  }
  return b;
}
