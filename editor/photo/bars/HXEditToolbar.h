#pragma once
// The bottom toolbar of the photo and video editors: one main-bar button per tool bit, and
// above it a 55-point slot into which the draw, splash or rate sub-menu slides when its tool
// is selected. It keeps only what it shows (open tool and sub-menu, brush kind and stamp
// set, splash kind, rate) and reports every choice to its delegate. Built once by
// initWithType; the view tree owns every view below it. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/bars/HXEditCollectionViewDelegate.h"
#include "editor/photo/bars/HXEditToolbarType.h"
#include "editor/photo/bars/HXToolCollectionViewCellDelegate.h"
#include "editor/photo/bars/YRPickColorViewDelegate.h"
#include "platform/ui/UIView.h"

class HXBrush;
class HXEditCollectionView;
class HXEditToolbarDelegate;
class HXToolCollectionItem;
class UIButton;
class UIControl;
class UISlider;
class YRPickColorView;

class HXEditToolbar : public UIView,
                      public YRPickColorViewDelegate,
                      public HXToolCollectionViewCellDelegate,
                      public HXEditCollectionViewDelegate {
 public:
  // Fixed sizes: main bar 44, sub-menu slot 55, at most six buttons share the width.
  static constexpr double kMainBarHeight = 44;
  static constexpr double kMenuHeight = 55;
  static constexpr size_t kMaxItemsInWidth = 6;

  // initWithType: the frame is (0, screen height - 99, screen width, 99).
  static std::shared_ptr<HXEditToolbar> initWithType(HXEditToolbarType type);
  explicit HXEditToolbar(const CGRect& frame) : UIView(frame) {}

  std::shared_ptr<HXEditToolbarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXEditToolbarDelegate>& d) { delegate_ = d; }
  HXEditToolbarType type() const { return type_; }
  uint64_t items() const { return items_; }
  const std::vector<std::string>& mainImageNormals() const { return mainImageNormals_; }
  const std::vector<std::string>& mainImageHighlighted() const { return mainImageHighlighted_; }

  // The tool whose button has the tag acts as if tapped; no such button, nothing happens.
  void selectMainMenuIndex(uint64_t tag);
  // The selected main button's tag, or all bits set when none is.
  uint64_t mainSelectAtIndex() const;
  // Enables the draw (1) or splash (8) undo button; other tags are ignored.
  void setRevokeAtIndex(uint64_t tag);
  void setDrawSliderColorAtIndex(size_t index);
  // Brush kind 0 to 5 and stamp set 0 to 2; a kind of 6 or more is ignored.
  void setDrawBrushAtIndex(uint64_t brushType, uint64_t stampType);
  void setSplashIndex(uint64_t index);
  void setDrawBrushWait(bool wait);
  // A white spinner in place of splash kind `index` while its brush is being prepared.
  void setSplashWait(bool wait, uint64_t index);
  float rate() const;
  // Shows the rate without telling the delegate.
  void setRate(float rate);

  // ---- the views (null when their tool bit is clear) ----
  std::shared_ptr<UIView> edit_menu() const { return edit_menu_.lock(); }
  std::shared_ptr<HXEditCollectionView> edit_scrollMenu() const { return edit_scrollMenu_.lock(); }
  std::shared_ptr<UIView> edit_drawMenu() const { return edit_drawMenu_.lock(); }
  std::shared_ptr<UIButton> edit_drawMenu_revoke() const { return edit_drawMenu_revoke_.lock(); }
  std::shared_ptr<UIButton> edit_drawMenu_brush() const { return edit_drawMenu_brush_.lock(); }
  std::shared_ptr<YRPickColorView> draw_colorSlider() const { return draw_colorSlider_.lock(); }
  std::shared_ptr<UIView> draw_stampView() const { return draw_stampView_.lock(); }
  std::shared_ptr<UIView> edit_splashMenu() const { return edit_splashMenu_.lock(); }
  std::shared_ptr<UIButton> edit_splashMenu_revoke() const { return edit_splashMenu_revoke_.lock(); }
  std::shared_ptr<UIView> edit_rateMenu() const { return edit_rateMenu_.lock(); }
  std::shared_ptr<UISlider> edit_rateMenu_slider() const { return edit_rateMenu_slider_.lock(); }
  std::shared_ptr<UIButton> edit_rateMenu_tipsButton() const { return edit_rateMenu_tipsButton_.lock(); }
  std::shared_ptr<UIButton> edit_drawMenu_action_button() const { return edit_drawMenu_action_button_.lock(); }
  std::shared_ptr<UIButton> edit_splashMenu_action_button() const { return edit_splashMenu_action_button_.lock(); }
  std::shared_ptr<UIView> selectMenu() const { return selectMenu_.lock(); }
  // The selected main button while its cell is on screen (cells are reused as the bar scrolls).
  std::shared_ptr<UIButton> selectButton() const;
  uint64_t edit_drawMenu_brushType() const { return edit_drawMenu_brushType_; }
  uint64_t edit_drawMenu_stampBrushType() const { return edit_drawMenu_stampBrushType_; }

  // ---- actions, as the controls send them ----
  void edit_toolBar_buttonClick(UIButton& button);
  void revoke_buttonClick(UIButton& button);
  void drawMenu_stampButtonClick(UIButton& button);
  void splashMenu_buttonClick(UIButton& button);
  void sliderDidChange(UISlider& slider);
  void sliderDidChangeEnd(UISlider& slider);
  void sliderTipsOnClick(UIButton& button);

  // ---- the delegates of its parts ----
  void hx_edit_toolBar_buttonClick(HXToolCollectionViewCell& cell) override;
  std::optional<Done> YRPickColorViewDidSelectColor(YRPickColorView& view, const UIColor& color) override;
  std::optional<Done> scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
  std::optional<Done> scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

  // Touches on the empty sub-menu slot reach the views behind.
  std::shared_ptr<UIView> hitTest(CGPoint point) override;

 protected:
  void layoutSubviews() override;

 private:
  void customInit();
  void mainBar();
  void subBar();
  std::shared_ptr<UIView> makeMenu();
  std::shared_ptr<UIView> buildDrawMenu();
  std::shared_ptr<UIView> buildSplashMenu();
  std::shared_ptr<UIView> buildRateMenu();
  std::shared_ptr<UIButton> revokeButtonWithType(uint64_t tag);
  std::shared_ptr<UIView> separateView(const UIButton& revoke);
  // The undo button and its separator at a menu's right end.
  std::shared_ptr<UIButton> addRevokeAndSeparator(UIView& menu, uint64_t tag);
  template <class Control>
  void addAction(UIControl& control, void (HXEditToolbar::*action)(Control&), uint64_t events);
  void showMenuView(const std::shared_ptr<UIView>& menu);
  void hidenMenuView();
  bool changedButton(UIButton& button);
  void setEdit_drawMenu_brushType(uint64_t brushType);
  std::shared_ptr<HXBrush> makeBrush(uint64_t brushType) const;
  void snap(UIScrollView& scrollView);
  void setToolSelected(int64_t tag, bool selected);
  // The splash-kind button of index 0 to 2.
  std::shared_ptr<UIButton> splashButton(uint64_t index) const;
  static bool isPad();

  std::weak_ptr<HXEditToolbarDelegate> delegate_;
  HXEditToolbarType type_ = 0;
  uint64_t items_ = 0;
  std::vector<std::string> mainImageNormals_, mainImageHighlighted_;
  std::vector<std::shared_ptr<HXToolCollectionItem>> toolItems_;
  std::weak_ptr<UIView> edit_menu_;
  std::weak_ptr<HXEditCollectionView> edit_scrollMenu_;
  std::weak_ptr<UIView> edit_drawMenu_;
  std::weak_ptr<UIButton> edit_drawMenu_revoke_, edit_drawMenu_brush_;
  std::weak_ptr<YRPickColorView> draw_colorSlider_;
  std::weak_ptr<UIView> draw_stampView_;
  uint64_t edit_drawMenu_brushType_ = 0, edit_drawMenu_stampBrushType_ = 0;
  std::weak_ptr<UIView> edit_splashMenu_;
  std::weak_ptr<UIButton> edit_splashMenu_revoke_;
  std::weak_ptr<UIView> edit_rateMenu_;
  std::weak_ptr<UISlider> edit_rateMenu_slider_;
  std::weak_ptr<UIButton> edit_rateMenu_tipsButton_;
  std::weak_ptr<UIButton> edit_drawMenu_action_button_, edit_splashMenu_action_button_;
  std::weak_ptr<UIView> selectMenu_;
  // The selected main tool's tag. The bar's cells, and so its buttons, are reused for other
  // tools as it scrolls, so the selection is kept by tag, and in the items the cells show.
  std::optional<int64_t> selectTag_;
};
