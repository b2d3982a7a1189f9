#pragma once
// The drop-down menu: a dark bubble whose arrow points at a view or a point, holding a list
// of rows (`displayMaxNum` of them tall, the rest scrolled). A tap on a row chooses it, a
// tap outside the list closes the menu. While shown it lives in a full-screen transparent
// view in the key window, which owns it. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/photo/bars/WCDropItemProtocol.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"

class WCDropMainMenu : public UIView, public UICollectionViewDataSource, public UICollectionViewDelegate {
 public:
  using Item = std::shared_ptr<WCDropItemProtocol>;

  // init, initWithFrame: (the menu must be shared before it builds its list).
  static std::shared_ptr<WCDropMainMenu> init() { return initWithFrame(CGRectZero); }
  static std::shared_ptr<WCDropMainMenu> initWithFrame(const CGRect& frame);
  explicit WCDropMainMenu(const CGRect& frame) : UIView(frame) {}

  // Stored only: a choice always closes the menu.
  bool isAutoDismiss() const { return autoDismiss_; }
  void setAutoDismiss(bool a) { autoDismiss_ = a; }
  bool isShowInView() const { return isShowInView_; }
  // 0: all rows.
  uint64_t displayMaxNum() const { return displayMaxNum_; }
  void setDisplayMaxNum(uint64_t n) { displayMaxNum_ = n; }
  // 2: below the anchor, arrow on top; 0: above it, arrow at the bottom. The all-bits-set
  // value reads as 2.
  uint64_t direction() const { return direction_; }
  void setDirection(uint64_t d) { direction_ = d == UINT64_MAX ? 2 : d; }
  UIColor containerViewbackgroundColor() const { return containerViewbackgroundColor_; }
  // Colours the bubble at once when it exists.
  void setContainerViewbackgroundColor(const UIColor& color);
  // A copy of the rows.
  std::vector<Item> items() const { return m_items_; }
  std::shared_ptr<UIView> containView() const { return containView_.lock(); }
  std::shared_ptr<UICollectionView> MyCollectView() const { return MyCollectView_.lock(); }
  double margin() const { return margin_; }
  double arrowHeight() const { return arrowHeight_; }
  double maxItemWidth() const { return maxItemWidth_; }
  std::shared_ptr<UIView> bigView() const { return bigView_.lock(); }
  CGPoint arrowPoint() const { return arrowPoint_; }

  // A missing row is ignored.
  void addItem(const Item& item);
  // The point is in the key window's coordinates.
  void showFromPoint(CGPoint point, bool animated = true);
  void showInView(const std::shared_ptr<UIView>& view, bool animated = true);
  void dismiss() { dismissWithAnimated(true); }
  void dismissWithAnimated(bool animated);

  // The list's data source and delegate.
  int64_t numberOfItemsInSection(UICollectionView&, int64_t) override { return int64_t(m_items_.size()); }
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, const NSIndexPath& path) override;
  std::optional<Done> didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) override;
  // The closing tap's delegate answer: it starts only outside the list. (The view's own
  // question of the same name is about recognizers on the menu itself.)
  bool coverTapShouldBegin(UIGestureRecognizer& recognizer) const;

 private:
  void createContainView();
  void showFromFrame(const CGRect& anchor, bool animated);
  void calculateItemViews();
  CGRect calculateMenuViewFrameWithConverFrame(const CGRect& anchor);
  void drawCircleView();
  const Item* itemAt(const NSIndexPath& path) const;

  bool autoDismiss_ = true;
  bool isShowInView_ = false;
  uint64_t displayMaxNum_ = 4;
  uint64_t direction_ = 2;
  UIColor containerViewbackgroundColor_ = UIColor::blackColor();
  std::vector<Item> m_items_;
  std::weak_ptr<UIView> containView_;
  std::weak_ptr<UICollectionView> MyCollectView_;
  double margin_ = 10;
  double arrowHeight_ = 10;
  double maxItemWidth_ = 0;
  std::weak_ptr<UIView> bigView_;
  CGPoint arrowPoint_;
  // The cover tap's delegate, which asks coverTapShouldBegin.
  std::shared_ptr<UIGestureRecognizerDelegate> tapDelegate_;
};
