/*
 * Shows a bubble of rows on a full-screen cover in the key window and closes it after a choice or
 * a tap outside the list. Both show calls set isShowInView_ and lead to showFromFrame, which
 * measures the rows, puts the menu on a new cover, places it, finds the arrow's tip, lays out
 * bubble and list, cuts the outline, then animates and reloads. The list comes back to the menu
 * for cells, sizes and choices. Closing goes through dismissWithAnimated, which removes menu and
 * cover. The menu refers to its cover, bubble and list weakly; the view tree owns them.
 */
#include "editor/photo/bars/WCDropMainMenu.h"

#include <algorithm>

#include "editor/photo/bars/WCBaseCollectionViewCell.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

namespace {
// Used both by the list's layout and in the height sum of calculateMenuViewFrameWithConverFrame;
// the two must agree for the list to fit its rows.
constexpr double kLineSpacing = 3;
constexpr double kCorner = 5;  // the quadratic corners end this far from the rectangle's corner
constexpr double kDuration = 0.25;

// gestureRecognizerShouldBegin: of the cover's tap, answered by the menu.
class CoverTapDelegate : public UIGestureRecognizerDelegate {
 public:
  explicit CoverTapDelegate(std::weak_ptr<WCDropMainMenu> menu) : menu_(std::move(menu)) {}
  std::optional<bool> gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override {
    auto menu = menu_.lock();
    // With the menu gone the tap may begin, and its action then finds no menu and does nothing.
    return menu ? menu->coverTapShouldBegin(recognizer) : true;
  }

 private:
  // Weak because the menu owns this delegate through tapDelegate_; a strong pointer back would
  // keep both alive for good.
  std::weak_ptr<WCDropMainMenu> menu_;
};
}  // namespace

std::shared_ptr<WCDropMainMenu> WCDropMainMenu::initWithFrame(const CGRect& frame) {
  auto menu = std::make_shared<WCDropMainMenu>(frame);
  menu->setBackgroundColor(UIColor::clearColor());
  menu->createContainView();
  return menu;
}

void WCDropMainMenu::createContainView() {
  auto bubble = std::make_shared<UIView>(CGRectZero);
  addSubview(bubble);
  containView_ = bubble;
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  layout->setScrollDirection(UICollectionViewScrollDirection::Vertical);
  layout->setMinimumLineSpacing(kLineSpacing);
  auto list = std::make_shared<UICollectionView>(CGRectZero, layout);
  list->setBackgroundColor(UIColor::clearColor());
  auto self = selfAs<WCDropMainMenu>();
  list->setDataSource(self);
  list->setDelegate(self);
  bubble->addSubview(list);
  list->registerClass([] { return std::make_shared<WCBaseCollectionViewCell>(); }, WCBaseCollectionViewCell::identifier());
  MyCollectView_ = list;
}

void WCDropMainMenu::setContainerViewbackgroundColor(const UIColor& color) {
  // Kept as well as applied, because showFromFrame colours the bubble from this field at each
  // showing.
  containerViewbackgroundColor_ = color;
  if (auto bubble = containView()) bubble->setBackgroundColor(color);
}

void WCDropMainMenu::addItem(const Item& item) {
  if (item) m_items_.push_back(item);
}

void WCDropMainMenu::showFromPoint(CGPoint point, bool animated) {
  // Set before showFromFrame, which reads it for the menu's place and the arrow's tip. A point is
  // passed on as an anchor of no size.
  isShowInView_ = false;
  showFromFrame({point, CGSizeZero}, animated);
}

void WCDropMainMenu::showInView(const std::shared_ptr<UIView>& view, bool animated) {
  if (!view) return;
  isShowInView_ = true;
  auto key = UIApplication::sharedApplication()->keyWindow();
  auto parent = view->superview();
  // A view's frame is in its superview's coordinates, so the conversion to the window starts from
  // the parent. Without a parent the frame is taken as it is.
  showFromFrame(parent ? parent->convertRect(view->frame(), key.get()) : view->frame(), animated);
}

void WCDropMainMenu::calculateItemViews() {
  maxItemWidth_ = 0;
  bool marked = false;
  for (const auto& item : m_items_) {
    // Asking for the view builds the row on first use, so the sizes read from here on are final
    // for this showing.
    maxItemWidth_ = std::max(maxItemWidth_, item->displayView()->frame().size.width);
    if (!item->isSelected()) continue;
    if (marked) item->setSelected(false);  // only the first marked row keeps its mark
    marked = true;
  }
}

CGRect WCDropMainMenu::calculateMenuViewFrameWithConverFrame(const CGRect& anchor) {
  // Zero is replaced by the present number of rows and stored, so later showings of this menu
  // start from that number.
  if (displayMaxNum_ == 0) displayMaxNum_ = m_items_.size();
  double w = maxItemWidth_, h = 0;
  const size_t shown = size_t(std::min<uint64_t>(displayMaxNum_, m_items_.size()));
  // Each shown row adds its height and one spacing. Three rows of 38 give 123, and the arrow and
  // margin add 20 for a menu 143 high.
  for (size_t i = 0; i < shown; ++i) h += m_items_[i]->displayView()->frame().size.height + kLineSpacing;
  const bool vertical = direction_ == 0 || direction_ == 2;
  if (vertical) h += arrowHeight_ + margin_;
  else w += margin_ + arrowHeight_;
  double x, y;
  if (isShowInView_) {
    x = CGRectGetMidX(anchor) - w / 2;
    // Above the anchor, the menu's bottom edge meets the anchor's top; otherwise its top edge
    // meets the anchor's bottom.
    y = direction_ == 0 ? CGRectGetMinY(anchor) - h : CGRectGetMaxY(anchor);
  } else {
    x = anchor.origin.x - w / 2;
    y = direction_ == 0 ? anchor.origin.y - h : anchor.origin.y;
  }
  const double screenWidth = UIScreen::mainScreen().bounds().size.width;
  // Keeps a margin at both screen edges. On a screen 375 wide, a menu of 100 centred on 365 starts
  // at 315, would end at 415, and is moved to 265. The right edge is checked last, so it wins if
  // both cannot be met.
  if (x < margin_) x = margin_;
  if (x + w > screenWidth - margin_) x = screenWidth - margin_ - w;
  return CGRectMake(x, y, w, h);
}

void WCDropMainMenu::showFromFrame(const CGRect& anchor, bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto key = UIApplication::sharedApplication()->keyWindow();
  if (!key) return;
  auto self = selfAs<WCDropMainMenu>();
  calculateItemViews();
  if (auto old = bigView()) old->removeFromSuperview();  // shown again: one cover at a time
  auto big = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
  big->setBackgroundColor(UIColor::clearColor());
  key->addSubview(big);
  bigView_ = big;
  auto tap = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(
      self, [weak = weakAs<WCDropMainMenu>()](UIGestureRecognizer&) {
        if (auto menu = weak.lock()) menu->dismiss();
      });
  // Made once and used again for the new tap of each showing.
  if (!tapDelegate_) tapDelegate_ = std::make_shared<CoverTapDelegate>(weakAs<WCDropMainMenu>());
  tap->setDelegate(tapDelegate_);
  big->addGestureRecognizer(tap);
  // The bubble has its full size during the animation; clipping hides what the still short menu
  // frame does not cover.
  setClipsToBounds(true);
  big->addSubview(self);

  // The menu must be on the cover and have its final frame before the tip is converted below,
  // since the conversion from window coordinates depends on both.
  const CGRect final = calculateMenuViewFrameWithConverFrame(anchor);
  setFrame(final);
  CGPoint tip = anchor.origin;
  if (isShowInView_) tip = {CGRectGetMidX(anchor), direction_ == 0 ? CGRectGetMinY(anchor) : CGRectGetMaxY(anchor)};
  tip = convertPointFrom(tip, key.get());
  // Keeps the arrow's base clear of the rounded corners: a menu 100 wide holds the tip between 20
  // and 80, so a tip at 100 moves to 80. The inner max keeps the upper bound from falling below
  // the lower one, which std::clamp requires.
  tip.x = std::clamp(tip.x, 2 * margin_, std::max(2 * margin_, final.size.width - 2 * margin_));
  arrowPoint_ = tip;

  auto bubble = containView();
  auto list = MyCollectView();
  // A menu 143 high gets a bubble of 133 and a list of 123, just the rows and their spacings. The
  // remaining 10 of the bubble hold the arrow, at the bottom for direction 0 and on top for 2.
  if (direction_ == 0 || direction_ == 2) {
    const double top = direction_ == 0 ? margin_ : 0;
    bubble->setFrame(CGRectMake(0, top, final.size.width, final.size.height - margin_));
    const double height = bubble->bounds().size.height - margin_;
    list->setFrame(CGRectMake(0, direction_ == 0 ? 0 : margin_, bubble->bounds().size.width, height));
  }
  // Needs arrowPoint_ and the bubble's frame, both set above.
  drawCircleView();
  bubble->setBackgroundColor(containerViewbackgroundColor_);

  if (animated) {
    CGRect start = final;
    start.size.height = 0;
    // The flat starting frame lies on the edge next to the anchor, so the menu grows away from it:
    // upwards for 0, downwards for 2.
    if (direction_ == 0) start.origin.y += final.size.height;
    setFrame(start);
    UIView::animateWithDuration(kDuration, [weak = weakAs<WCDropMainMenu>(), final] {
      if (auto menu = weak.lock()) menu->setFrame(final);
    });
  }

  // The list must know the current rows before it can scroll to one of them.
  list->reloadData();
  for (size_t i = 0; i < m_items_.size(); ++i)
    if (m_items_[i]->isSelected()) {
      list->scrollToItemAtIndexPath({0, int64_t(i)}, UICollectionViewScrollPosition::Top, false);
      break;
    }
}

// The bubble's outline with the arrow, as a mask: the arrow is `margin` high and twice as
// wide at its base, the corners quadratic curves.
void WCDropMainMenu::drawCircleView() {
  auto bubble = containView();
  if (!bubble) return;
  // The mask lives in the bubble's layer, so the tip is taken into the bubble's coordinates. It
  // lands at y 0 for direction 2 and at the bubble's full height for 0.
  const CGPoint a = bubble->convertPointFrom(arrowPoint_, this);
  const double w = bubble->bounds().size.width, h = bubble->bounds().size.height, m = margin_, c = kCorner;
  UIBezierPath path;
  path.moveToPoint(a);
  // Starts at the tip, follows the arrow's left side and goes round by the left edge, back to the
  // right end of the base. With the tip at x 50 the base runs from 40 to 60 at y 10. Each curve's
  // control point is the square corner it rounds off.
  if (direction_ == 2) {
    path.addLineToPoint({a.x - m, m});
    path.addLineToPoint({c, m});
    path.addQuadCurveToPoint({0, m + c}, {0, m});
    path.addLineToPoint({0, h - c});
    path.addQuadCurveToPoint({c, h}, {0, h});
    path.addLineToPoint({w - c, h});
    path.addQuadCurveToPoint({w, h - c}, {w, h});
    path.addLineToPoint({w, m + c});
    path.addQuadCurveToPoint({w - c, m}, {w, m});
    path.addLineToPoint({a.x + m, m});
  } else {
    // The same outline with the arrow at the bottom, starting down the other side: right edge,
    // top, left edge, and back to the base's left end.
    path.addLineToPoint({a.x + m, h - m});
    path.addLineToPoint({w - c, h - m});
    path.addQuadCurveToPoint({w, h - m - c}, {w, h - m});
    path.addLineToPoint({w, c});
    path.addQuadCurveToPoint({w - c, 0}, {w, 0});
    path.addLineToPoint({c, 0});
    path.addQuadCurveToPoint({0, c}, {0, 0});
    path.addLineToPoint({0, h - m - c});
    path.addQuadCurveToPoint({c, h - m}, {0, h - m});
    path.addLineToPoint({a.x - m, h - m});
  }
  path.addLineToPoint(a);
  auto mask = std::make_shared<CAShapeLayer>();
  // With the bubble's bounds as its frame, the mask shares the coordinates the path was drawn in.
  mask->setFrame(bubble->bounds());
  mask->setPath(path.CGPath());
  bubble->layer()->setMask(mask);
}

void WCDropMainMenu::dismissWithAnimated(bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  auto self = selfAs<WCDropMainMenu>();  // the cover may hold the last reference
  auto remove = [weak = weakAs<WCDropMainMenu>()] {
    auto menu = weak.lock();
    if (!menu) return;
    auto big = menu->bigView();
    menu->removeFromSuperview();
    if (big) big->removeFromSuperview();
  };
  if (!animated) return remove();
  CGRect closed = frame();
  // Mirrors the opening by shrinking towards the anchor. The origin must move before the height is
  // cleared, or it would move by 0.
  if (direction_ == 0) closed.origin.y += closed.size.height;
  closed.size.height = 0;
  // Removal waits for the completion, so menu and cover stay in the window while the frame closes.
  UIView::animateWithDuration(
      kDuration,
      [weak = weakAs<WCDropMainMenu>(), closed] {
        if (auto menu = weak.lock()) menu->setFrame(closed);
      },
      [remove](bool) { remove(); });
}

// The pointer leads into m_items_ and holds only until the rows change. Another section or a row
// out of range gives null.
const WCDropMainMenu::Item* WCDropMainMenu::itemAt(const NSIndexPath& path) const {
  return path.section == 0 && path.row >= 0 && size_t(path.row) < m_items_.size() ? &m_items_[size_t(path.row)] : nullptr;
}

std::shared_ptr<UICollectionViewCell> WCDropMainMenu::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) {
  auto cell = view.dequeueReusableCellWithReuseIdentifier(WCBaseCollectionViewCell::identifier(), path);
  const Item* item = itemAt(path);
  if (!cell || !item) return cell;
  auto content = cell->contentView();
  // A reused cell may still hold another row's view. The loop runs over a copy because each
  // removal changes the subviews.
  for (auto sub : std::vector(content->subviews())) sub->removeFromSuperview();
  content->addSubview((*item)->displayView());
  return cell;
}

std::optional<CGSize> WCDropMainMenu::sizeForItemAtIndexPath(UICollectionView&, const NSIndexPath& path) {
  const Item* item = itemAt(path);
  if (!item) return std::nullopt;
  // The same view frame as in the menu's height sum, so the list's cells and the menu's size
  // agree.
  return (*item)->displayView()->frame().size;
}

std::optional<Done> WCDropMainMenu::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) {
  const Item* found = itemAt(path);
  if (!found) return done;
  // Holds the menu through the handler, which may drop the last other reference to it.
  auto self = selfAs<WCDropMainMenu>();
  const Item item = *found;  // the handler may change the rows
  // All marks are cleared before the handler runs and the chosen row is marked after it, so on
  // entry the handler sees no row selected.
  for (const auto& row : m_items_) row->setSelected(false);
  if (const auto& handler = item->tapHandler()) {
    // Called through a copy, since the handler may set a new one on its row and so destroy the
    // function being run.
    auto call = handler;
    call(item);
  }
  item->setSelected(true);
  dismiss();
  return done;
}

bool WCDropMainMenu::coverTapShouldBegin(UIGestureRecognizer& recognizer) const {
  auto big = bigView();
  auto list = MyCollectView();
  if (!big || !list) return true;
  // List and touch are compared in the cover's coordinates. A touch in the list keeps the closing
  // tap from starting; one on the arrow lies outside the list and closes the menu.
  const CGRect listFrame = list->convertRect(list->bounds(), big.get());
  return !CGRectContainsPoint(listFrame, recognizer.locationInView(big.get()));
}
