/*
 * Keeps the layer tree and each layer's explicit animations, and works out what is on screen now.
 * A superlayer owns its sublayers, which point back weakly, and visibility passes from a layer
 * down to its sublayers. An animation entry holds its start time and a scheduler timer; it ends by
 * replacement, removal or its time running out, and the list is brought up to date before the
 * delegate hears of it. The presentation methods sample the unfinished entries at the scheduler's
 * time and otherwise give the model value.
 */
#include "platform/ui/CALayer.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/foundation/TaskScheduler.h"
#include "platform/ui/CAAction.h"
#include "platform/ui/CAAnimationDelegate.h"
#include "platform/ui/CALayerDelegate.h"
#include "platform/ui/UIViewAnimation.h"

// Takes the first entry afresh each round instead of iterating, because a delegate told of a stop
// may change the list.
void CALayer::removeAllAnimations() {
  UIViewAnimation::removeAll(this);
  while (!animations_.empty()) detachAnimation(animations_.begin());
}

std::vector<std::string> CALayer::animationKeys() const {
  auto keys = UIViewAnimation::keys(this);
  for (const auto& a : animations_) keys.push_back(a.key);
  return keys;
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayer(layer, sublayers_.size()); }

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index) {
  if (!layer || layer.get() == this) return;
  auto keep = layer;  // the old superlayer may hold the only reference
  keep->removeFromSuperlayer();
  // Clamped only after the layer has left its old list, which may be this one: moving the first of
  // three to index 3 finds two left and puts it at 2.
  sublayers_.insert(sublayers_.begin() + std::min(index, sublayers_.size()), keep);
  keep->superlayer_ = selfAs<CALayer>();
  // Comes after the superlayer is set, so an order-in action already finds the layer in its place.
  keep->setInVisibleTree(inVisibleTree_);
}

void CALayer::removeFromSuperlayer() {
  auto parent = superlayer_.lock();
  superlayer_.reset();
  if (!parent) return;
  auto self = selfAs<CALayer>();  // the list may hold the only reference
  auto& list = parent->sublayers_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }), list.end());
  setInVisibleTree(false);
}

// Does nothing unless the state changes, so an action runs once per change. The flag is set before
// the action runs, and a layer's action comes before those of its sublayers.
void CALayer::setInVisibleTree(bool visible) {
  if (visible == inVisibleTree_) return;
  inVisibleTree_ = visible;
  const char* key = visible ? kCAOnOrderIn : kCAOnOrderOut;
  if (auto d = delegate())
    if (auto action = d->actionForLayer(*this, key)) action->runActionForKey(key, *this, nullptr);
  // Walks a copy, since an action may add or remove sublayers.
  for (const auto& sub : std::vector<std::shared_ptr<CALayer>>(sublayers_)) sub->setInVisibleTree(visible);
}

CGRect CALayer::presentationFrame() const {
  CGRect f = frame_;
  if (auto dx = presentationValue("transform.translation.x"))
    if (auto* d = std::get_if<double>(&*dx)) f.origin.x += *d;
  if (auto dy = presentationValue("transform.translation.y"))
    if (auto* d = std::get_if<double>(&*dy)) f.origin.y += *d;
  return f;
}

void CALayer::addAnimation(const std::shared_ptr<CAAnimation>& animation, const std::string& key) {
  if (!animation) return;
  auto& scheduler = TaskScheduler::shared();
  Animation entry{key, animation, scheduler.now(), 0, false};
  std::weak_ptr<CALayer> weak = selfAs<CALayer>();
  // An endless run never finishes on its own: no timer.
  if (std::isfinite(animation->activeDuration()))
    entry.timer = scheduler.scheduleAt(entry.begin + animation->activeDuration(), [weak, animation] {
      // The timer holds the layer weakly, so a pending animation does not keep a dropped layer
      // alive.
      if (auto self = weak.lock()) self->animationTimeUp(animation);
    });
  auto old = std::find_if(animations_.begin(), animations_.end(), [&](const Animation& a) { return a.key == key; });
  if (old == animations_.end()) {
    animations_.push_back(std::move(entry));
    return;
  }
  // The new entry takes the old one's slot, which keeps the order of the keys. The old delegate is
  // told last, when animationForKey already gives the new animation.
  Animation replaced = std::move(*old);
  *old = std::move(entry);
  TaskScheduler::shared().cancel(replaced.timer);
  if (!replaced.finished)
    if (auto delegate = replaced.animation->delegate()) delegate->animationDidStop(*replaced.animation, false);
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
  for (const auto& a : animations_)
    if (a.key == key) return a.animation;
  return nullptr;
}

void CALayer::removeAnimationForKey(const std::string& key) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Animation& a) { return a.key == key; });
  if (it != animations_.end()) detachAnimation(it);
}

// Moves the entry out and erases it before telling the delegate, whose own changes to the list
// could invalidate the iterator. An entry that had finished was told so earlier and is not told
// again.
void CALayer::detachAnimation(std::vector<Animation>::iterator it) {
  Animation gone = std::move(*it);
  animations_.erase(it);
  TaskScheduler::shared().cancel(gone.timer);
  if (!gone.finished)
    if (auto delegate = gone.animation->delegate()) delegate->animationDidStop(*gone.animation, false);
}

// Looks the entry up by animation, not by key. One kept after completion stays under its key
// marked finished, so presentationValue passes over it.
void CALayer::animationTimeUp(const std::shared_ptr<CAAnimation>& animation) {
  auto it = std::find_if(animations_.begin(), animations_.end(),
                         [&](const Animation& a) { return a.animation == animation; });
  if (it == animations_.end()) return;
  it->finished = true;
  auto self = selfAs<CALayer>();  // the delegate may let the layer go
  if (animation->isRemovedOnCompletion()) animations_.erase(it);
  if (auto delegate = animation->delegate()) delegate->animationDidStop(*animation, true);
}

std::optional<CAAnimationValue> CALayer::presentationValue(const std::string& keyPath) const {
  const double now = TaskScheduler::shared().now();
  // The latest added animation of the property wins, as the platform stacks them.
  for (auto it = animations_.rbegin(); it != animations_.rend(); ++it) {
    if (it->finished || it->animation->keyPath() != keyPath) continue;
    return it->animation->valueAtTime(now - it->begin, modelValue(keyPath));
  }
  return std::nullopt;
}

std::optional<CAAnimationValue> CALayer::modelValue(const std::string& keyPath) const {
  // The angle is read from the matrix: a quarter turn has a = 0 and b = 1, which gives pi / 2.
  if (keyPath == "transform.rotation.z") return std::atan2(transform_.b, transform_.a);
  return std::nullopt;
}

// The animated angle is absolute, so the model is turned only by the difference: with the model at
// 30 degrees and the animation at 90, it adds 60.
CGAffineTransform CALayer::presentationAffineTransform() const {
  if (auto angle = presentationValue("transform.rotation.z"))
    if (auto* d = std::get_if<double>(&*angle))
      return CGAffineTransformRotate(transform_, *d - std::atan2(transform_.b, transform_.a));
  return transform_;
}

double CALayer::presentationOpacity() const {
  if (auto v = presentationValue("opacity"))
    if (auto* d = std::get_if<double>(&*v)) return *d;
  return opacity_;
}
