#pragma once
// The sticker layer of an editing surface: a clear view over the picture holding one moving
// view per sticker. New stickers start at the key window's centre, scaled for the screen;
// the sticker that became active last stays selected; while a sticker is dragged a remove
// area shows, and lifting the sticker inside it deletes the sticker. Touches between
// stickers pass to the views below. Main thread only; the layer owns its moving views and
// the remove area, the selection and the shown remove area are weak.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/UIView.h"

class HXMovingRemoveView;
class HXMovingView;
class HXStickerItem;

// One sticker of the edit state.
struct HXStickerViewMovingViewData {
  std::shared_ptr<HXStickerItem> HXStickerViewData_movingView_content;
  double HXStickerViewData_movingView_scale = 1;
  double HXStickerViewData_movingView_minScale = 0;
  double HXStickerViewData_movingView_maxScale = 0;
  double HXStickerViewData_movingView_rotation = 0;  // radians
  CGPoint HXStickerViewData_movingView_center;       // in the layer
};

// The layer's edit state: its stickers in sub-view order.
struct HXStickerViewData {
  std::vector<HXStickerViewMovingViewData> HXStickerViewData_movingView;
};

class HXStickerView : public UIView {
 public:
  using TapEnded = std::function<void(const std::shared_ptr<HXStickerItem>&, bool wasActive)>;
  using ItemHandler = std::function<void(const std::shared_ptr<HXStickerItem>&)>;
  using MoveCenter = std::function<bool(CGRect rect)>;

  static std::shared_ptr<HXStickerView> initWithFrame(const CGRect& frame);
  explicit HXStickerView(const CGRect& frame) : UIView(frame) {}

  // Makes no sticker active, wherever the active one is.
  static void HXStickerViewDeactivated();

  bool isHitTestSubView() const { return hitTestSubView_; }
  double minScale() const { return minScale_; }
  void setMinScale(double scale) { minScale_ = scale; }
  double maxScale() const { return maxScale_; }
  void setMaxScale(double scale) { maxScale_ = scale; }
  double screenScale() const { return screenScale_; }
  // Ignored unless above 0; handed to every sticker.
  void setScreenScale(double scale);
  // These two also re-wire the stickers already here.
  void setTapEnded(TapEnded handler);
  void setMoveCenter(MoveCenter handler);
  // These two reach only stickers made after.
  void setMovingBegan(ItemHandler handler) { movingBegan_ = std::move(handler); }
  void setMovingEnded(ItemHandler handler) { movingEnded_ = std::move(handler); }
  std::shared_ptr<HXMovingView> selectMovingView() const { return selectMovingView_.lock(); }
  std::shared_ptr<HXMovingRemoveView> movingRemoveView() const { return movingRemoveView_.lock(); }

  // Sub-views, the shown remove area included.
  size_t count() const { return subviews().size(); }
  // The last hit test landed on the layer or in it, and the selected sticker is active.
  bool isEnable() const;

  // Adds a sticker, selects it and asks the tips guide to show the pinch tip over it.
  void createStickerItem(const std::shared_ptr<HXStickerItem>& item);
  void activeSelectStickerView();
  void removeSelectStickerView();
  std::shared_ptr<HXStickerItem> getSelectStickerItem() const;
  void changeSelectStickerItem(const std::shared_ptr<HXStickerItem>& item);

  // None when the layer holds no sticker.
  std::optional<HXStickerViewData> data() const;
  // Adds the saved stickers, inactive, beside those already here.
  void setData(const std::optional<HXStickerViewData>& data);

  // Null where the base result is the layer itself, so the touch reaches the views below.
  std::shared_ptr<UIView> hitTest(CGPoint point) override;

 private:
  void customInit();
  // Null when the item has nothing to show.
  std::shared_ptr<HXMovingView> createBaseMovingView(const std::shared_ptr<HXStickerItem>& item, bool active);
  void wireTapEnded(HXMovingView& view);
  void wireMoveCenter(HXMovingView& view);
  std::vector<std::shared_ptr<HXMovingView>> movingViews() const;
  std::shared_ptr<HXMovingRemoveView> cacheMovingRemoveView();
  void showMovingRemoveView();
  void dismissMovingRemoveView(bool animated);

  bool hitTestSubView_ = false;
  double minScale_ = double(0.3f);
  double maxScale_ = 3;
  double screenScale_ = 1;
  TapEnded tapEnded_;
  ItemHandler movingBegan_;
  ItemHandler movingEnded_;
  MoveCenter moveCenter_;
  std::weak_ptr<HXMovingView> selectMovingView_;
  std::weak_ptr<HXMovingRemoveView> movingRemoveView_;
  std::shared_ptr<HXMovingRemoveView> cacheMovingRemoveView_;
};
