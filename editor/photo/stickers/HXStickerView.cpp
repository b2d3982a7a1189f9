/*
 * Holds the movable stickers laid over a picture and ties their drag, tap and activation callbacks
 * to the handlers set on this view. New and restored stickers both go through
 * createBaseMovingView, which adds and wires them; createStickerItem then works out scales, while
 * setData applies saved ones. The sticker activated last stays the selected one, and the select
 * methods act on it. A drag brings up a remove area, and letting go while that area is selected
 * deletes the selected sticker. The callbacks hold this view weakly, since it owns the stickers
 * that own them.
 */
#include "editor/photo/stickers/HXStickerView.h"

#include <algorithm>

#include "editor/photo/bars/NSObjectHXTipsGuideView.h"
#include "editor/photo/common/HXRectMidPoint.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/stickers/HXMovingRemoveView.h"
#include "editor/photo/stickers/HXMovingView.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kFade = 0.25;
constexpr double kRemoveWidth = 150, kRemoveHeight = 100, kRemoveMargin = 30;

}  // namespace

std::shared_ptr<HXStickerView> HXStickerView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<HXStickerView>(frame);
  view->customInit();
  return view;
}

void HXStickerView::customInit() {
  setUserInteractionEnabled(true);
  setClipsToBounds(true);
  screenScale_ = 1;
  // Goes through single precision on purpose: double(0.3f) is about 0.30000001, not the double
  // 0.3.
  minScale_ = double(0.3f);
  maxScale_ = 3;
}

void HXStickerView::HXStickerViewDeactivated() { HXMovingView::setActiveEmoticonView(nullptr); }

// Returns null when the touch lands on this view itself, so empty space between stickers lets
// touches through to what lies beneath. The flag is still set in that case, and isEnable reads it
// later, so its answer depends on the latest hit test.
std::shared_ptr<UIView> HXStickerView::hitTest(CGPoint point) {
  auto hit = UIView::hitTest(point);
  hitTestSubView_ = hit && (hit.get() == this || hit->isDescendantOfView(this));
  return hit.get() == this ? nullptr : hit;
}

bool HXStickerView::isEnable() const {
  auto selected = selectMovingView();
  return hitTestSubView_ && selected && selected->isActive();
}

// Keeps the subview order, which is back to front. data() saves in this order and setData adds in
// it, so the stacking of stickers survives a round trip.
std::vector<std::shared_ptr<HXMovingView>> HXStickerView::movingViews() const {
  std::vector<std::shared_ptr<HXMovingView>> views;
  for (const auto& child : subviews())
    if (auto moving = std::dynamic_pointer_cast<HXMovingView>(child)) views.push_back(std::move(moving));
  return views;
}

// With no handler the sticker's callback is cleared instead of wrapped, so the sticker can see
// that nobody listens. The wrapper looks up tapEnded_ at the time of the call, not when it was
// wired.
void HXStickerView::wireTapEnded(HXMovingView& view) {
  if (!tapEnded_) {
    view.tapEnded = nullptr;
    return;
  }
  view.tapEnded = [weak = weakAs<HXStickerView>()](HXMovingView& moving, bool wasActive) {
    auto self = weak.lock();
    if (self && self->tapEnded_) self->tapEnded_(moving.item(), wasActive);
  };
}

void HXStickerView::wireMoveCenter(HXMovingView& view) {
  if (!moveCenter_) {
    view.moveCenter = nullptr;
    return;
  }
  view.moveCenter = [weak = weakAs<HXStickerView>()](CGRect rect) {
    auto self = weak.lock();
    // Answers false when this view or its handler is gone, otherwise whatever the handler decides.
    return self && self->moveCenter_ && self->moveCenter_(rect);
  };
}

std::shared_ptr<HXMovingView> HXStickerView::createBaseMovingView(const std::shared_ptr<HXStickerItem>& item,
                                                                  bool active) {
  auto view = HXMovingView::initWithItem(item);
  if (!view) return nullptr;
  // Converting the window's middle into this view's coordinates puts a new sticker in the middle
  // of the screen even when this view is offset or zoomed.
  if (auto window = UIApplication::sharedApplication()->keyWindow())
    view->setCenter(convertPointFrom(HXRectMidPoint(window->bounds()), window.get()));
  addSubview(view);

  std::weak_ptr<HXStickerView> weak = selfAs<HXStickerView>();
  view->movingActived = [weak](HXMovingView& moving) {
    auto self = weak.lock();
    // Only activation is recorded. A sticker that turns inactive stays selected, which is why
    // isEnable also asks isActive and activeSelectStickerView can bring it back.
    if (self && moving.isActive()) self->selectMovingView_ = moving.selfAs<HXMovingView>();
  };
  wireTapEnded(*view);
  // Decided at creation: without a began handler at this moment, the sticker gets no callback here
  // to show the remove area.
  if (movingBegan_)
    view->movingBegan = [weak](HXMovingView& moving) {
      auto self = weak.lock();
      if (!self) return;
      if (self->movingBegan_) self->movingBegan_(moving.item());
      self->showMovingRemoveView();
    };
  view->movingChanged = [weak](HXMovingView&, CGPoint point) {
    auto self = weak.lock();
    auto remove = self ? self->movingRemoveView() : nullptr;
    if (!remove) return;
    // The point has to be in this view's coordinates, as the remove area's frame is.
    const bool inside = CGRectContainsPoint(remove->frame(), point);
    // Once the finger has been in and left again, the area goes for the rest of the drag.
    if (remove->isSelected() && !inside)
      self->dismissMovingRemoveView(true);
    else
      remove->setSelected(inside);
  };
  if (movingEnded_)
    view->movingEnded = [weak](HXMovingView& moving) {
      auto self = weak.lock();
      if (!self) return;
      auto keep = moving.selfAs<HXMovingView>();  // the handler may remove it
      if (self->movingEnded_) self->movingEnded_(moving.item());
      auto remove = self->movingRemoveView();
      // The selection flag left by the last move decides. If the finger went in and out again, the
      // area is already gone, so remove is null and the sticker stays.
      if (remove && remove->isSelected()) {
        if (auto selected = self->selectMovingView()) selected->removeFromSuperview();
        self->dismissMovingRemoveView(false);
      } else {
        self->dismissMovingRemoveView(true);
      }
    };
  wireMoveCenter(*view);
  // Comes after the wiring, so movingActived is already in place when the sticker becomes active.
  if (active) HXMovingView::setActiveEmoticonView(view);
  return view;
}

// Text uses the plain limits of 0.3 and 3. Other content is measured against half the screen, and
// starts within 35% of it. For a 1000 × 500 picture on a 400 × 800 screen the limits are min(0.06,
// 0.24) = 0.06 and min(0.6, 2.4) = 0.6, and the start is min(0.14, 0.56) = 0.14, or 140 points
// wide.
void HXStickerView::createStickerItem(const std::shared_ptr<HXStickerItem>& item) {
  auto view = createBaseMovingView(item, true);
  if (!view) return;
  view->setScreenScale(screenScale_);
  double start = 1;
  if (item->text()) {
    view->setMinScale(minScale_);
    view->setMaxScale(maxScale_);
  } else {
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    const CGSize shown = view->view()->bounds().size;
    auto bound = [&](double factor) {
      return std::min(factor * screen.width * 0.5 / shown.width, factor * screen.height * 0.5 / shown.height);
    };
    view->setMinScale(bound(minScale_) / screenScale_);
    view->setMaxScale(bound(maxScale_) / screenScale_);
    const double share = double(0.35f);
    start = std::min(screen.width * share / shown.width, screen.height * share / shown.height);
  }
  // Dividing by the screen scale offsets the zoom: a start of 0.14 at a screen scale of 2 is set
  // as 0.07.
  view->setScale(start / screenScale_);

  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return;
  // Taken after setScale, so the guide points at the sticker's final frame. Without a key window
  // the sticker is still added and only the guide is skipped.
  const CGRect area = convertRect(view->frame(), window.get());
  hx_showInView("HXStickerView", window, std::vector<CGRect>{area},
                std::vector<std::string>{HXME_localizedStringForKey("_HXME_UserGuide_StickerView_MovingView_Pinch")});
}

void HXStickerView::setScreenScale(double scale) {
  // Written as a negated test so that NaN is refused along with zero and negative values; the
  // scale is used as a divisor.
  if (!(scale > 0)) return;
  screenScale_ = scale;
  for (const auto& view : movingViews()) view->setScreenScale(scale);
}

void HXStickerView::setTapEnded(TapEnded handler) {
  tapEnded_ = std::move(handler);
  // Stickers already on the view are wired again, so a handler may be set or cleared at any time.
  for (const auto& view : movingViews()) wireTapEnded(*view);
}

void HXStickerView::setMoveCenter(MoveCenter handler) {
  moveCenter_ = std::move(handler);
  for (const auto& view : movingViews()) wireMoveCenter(*view);
}

void HXStickerView::activeSelectStickerView() {
  if (auto selected = selectMovingView()) HXMovingView::setActiveEmoticonView(selected);
}

void HXStickerView::removeSelectStickerView() {
  if (auto selected = selectMovingView()) selected->removeFromSuperview();
}

std::shared_ptr<HXStickerItem> HXStickerView::getSelectStickerItem() const {
  auto selected = selectMovingView();
  return selected ? selected->item() : nullptr;
}

void HXStickerView::changeSelectStickerItem(const std::shared_ptr<HXStickerItem>& item) {
  if (auto selected = selectMovingView()) selected->setItem(item);
}

std::optional<HXStickerViewData> HXStickerView::data() const {
  HXStickerViewData data;
  for (const auto& view : movingViews())
    data.HXStickerViewData_movingView.push_back({view->item(), view->scale(), view->minScale(), view->maxScale(),
                                                 view->rotation(), view->center()});
  if (data.HXStickerViewData_movingView.empty()) return std::nullopt;
  return data;
}

// Adds to the stickers already present and activates none of them. An entry whose item yields no
// view is skipped.
void HXStickerView::setData(const std::optional<HXStickerViewData>& data) {
  if (!data) return;
  for (const auto& entry : data->HXStickerViewData_movingView) {
    auto view = createBaseMovingView(entry.HXStickerViewData_movingView_content, false);
    if (!view) continue;
    // Saved as numbers read back at single precision.
    view->setMinScale(float(entry.HXStickerViewData_movingView_minScale));
    view->setMaxScale(float(entry.HXStickerViewData_movingView_maxScale));
    view->setScaleRotation(float(entry.HXStickerViewData_movingView_scale),
                           float(entry.HXStickerViewData_movingView_rotation));
    // Replaces the middle-of-the-window position that createBaseMovingView gave it.
    view->setCenter(entry.HXStickerViewData_movingView_center);
  }
}

// Built once from the bounds at that time and reused for later drags. In a 400 × 800 view the
// frame starts at x = (400 - 150) / 2 = 125 and y = 800 - 100 - 30 = 670.
std::shared_ptr<HXMovingRemoveView> HXStickerView::cacheMovingRemoveView() {
  if (!cacheMovingRemoveView_) {
    const CGSize size = bounds().size;
    cacheMovingRemoveView_ = HXMovingRemoveView::initWithFrame(
        CGRectMake((size.width - kRemoveWidth) * 0.5, size.height - kRemoveHeight - kRemoveMargin, kRemoveWidth,
                   kRemoveHeight));
  }
  return cacheMovingRemoveView_;
}

void HXStickerView::showMovingRemoveView() {
  auto remove = movingRemoveView();
  if (!remove) {
    remove = cacheMovingRemoveView();
    remove->setAlpha(0);
    // The reused view may still be selected from a drag that deleted a sticker. Left so, the first
    // move outside it would count as leaving and dismiss it at once.
    remove->setSelected(false);
    CGRect frame = remove->frame();
    auto selected = selectMovingView();
    // The area goes to the edge away from the sticker.
    frame.origin.y = selected && selected->center().y > center().y ? kRemoveMargin
                                                                    : bounds().size.height - kRemoveHeight - kRemoveMargin;
    remove->setFrame(frame);
    addSubview(remove);
    movingRemoveView_ = remove;
  }
  UIView::animateWithDuration(kFade, [remove] { remove->setAlpha(1); });
}

void HXStickerView::dismissMovingRemoveView(bool animated) {
  auto remove = movingRemoveView();
  // Cleared before the fade and not after it, so moves and the end of the drag no longer find the
  // area, and a new drag shows it afresh.
  movingRemoveView_.reset();
  if (!remove) return;
  if (!animated) {
    remove->removeFromSuperview();
    return;
  }
  // A drag that starts during the fade shows the area again: it stays then.
  UIView::animateWithDuration(
      kFade, [remove] { remove->setAlpha(0); },
      [remove, weak = weakAs<HXStickerView>()](bool) {
        auto self = weak.lock();
        // The same cached object is used again, so finding it recorded here means a newer drag
        // owns it. If the sticker view is gone, the area is simply removed.
        if (!self || self->movingRemoveView() != remove) remove->removeFromSuperview();
      });
}
