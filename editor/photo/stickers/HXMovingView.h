#pragma once
// Shows one sticker over the picture and lets the user move it with one finger, scale it
// with a pinch or the round handle at its lower-right corner, turn it with two fingers or
// the handle, select it with a tap and delete it with the button at its upper-left corner.
// At most one moving view in the application is active; the active one shows its border,
// handle and delete button, and deactivates itself after `deactivatedDelay` seconds
// without interaction. Main thread only; owned by its superview (the sticker layer).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/UIView.h"

class HXMovingContentView;
class HXStickerItem;
class UIButton;
class UIGestureRecognizer;
enum class UIGestureRecognizerState : int64_t;
class UIImageView;

class HXMovingView : public UIView {
 public:
  using TapEnded = std::function<void(HXMovingView&, bool wasActive)>;
  using Handler = std::function<void(HXMovingView&)>;
  using MovingChanged = std::function<void(HXMovingView&, CGPoint locationInSuperview)>;
  using MoveCenter = std::function<bool(CGRect rectInSuperview)>;

  // Null when the item has no display view.
  static std::shared_ptr<HXMovingView> initWithItem(const std::shared_ptr<HXStickerItem>& item);
  ~HXMovingView() override;

  // The one active view (null: none). Activating a view deactivates the one before. The
  // slot lets go of a view that leaves its superview or is deleted.
  static void setActiveEmoticonView(const std::shared_ptr<HXMovingView>& view);
  static std::shared_ptr<HXMovingView> activeEmoticonView();

  bool isActive() const { return active_; }
  void setActive(bool active);
  const std::shared_ptr<HXStickerItem>& item() const { return item_; }
  void setItem(const std::shared_ptr<HXStickerItem>& item);
  const std::shared_ptr<UIView>& view() const { return view_; }
  double scale() const { return scale_; }
  double rotation() const { return arg_; }
  void setScale(double scale);
  void setScaleRotation(double scale, double rotation);
  double screenScale() const { return screenScale_; }
  void setScreenScale(double scale);
  double minScale() const { return minScale_; }
  void setMinScale(double s) { minScale_ = s; }
  double maxScale() const { return maxScale_; }
  void setMaxScale(double s) { maxScale_ = s; }
  double deactivatedDelay() const { return deactivatedDelay_; }
  void setDeactivatedDelay(double d) { deactivatedDelay_ = d; }
  const std::shared_ptr<HXMovingContentView>& contentView() const { return contentView_; }
  const std::shared_ptr<UIButton>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<UIImageView>& circleView() const { return circleView_; }

  void cancelDeactivated();
  void autoDeactivated();
  void updateFrameWithViewSize(CGSize size);

  TapEnded tapEnded;
  Handler movingBegan;
  MovingChanged movingChanged;
  Handler movingEnded;
  Handler movingActived;
  MoveCenter moveCenter;

  // Gesture and button actions.
  void viewDidTap(UIGestureRecognizer& recognizer);
  void viewDidPan(UIGestureRecognizer& recognizer);
  void viewDidPinch(UIGestureRecognizer& recognizer);
  void viewDidRotation(UIGestureRecognizer& recognizer);
  void circleViewDidPan(UIGestureRecognizer& recognizer);
  void pushedDeleteBtn();
  std::shared_ptr<UIView> hitTest(CGPoint point) override;

  HXMovingView() = default;

 protected:
  void didMoveToSuperview() override;

 private:
  void setUp(const std::shared_ptr<HXStickerItem>& item, std::shared_ptr<UIView> displayView);
  void placeCorners();
  void applyActiveBorder();
  // A pinch or rotation: its start makes the view active and holds its timer, its end
  // restarts the timer.
  void twoFingerPhase(UIGestureRecognizerState state, const std::function<void()>& atStart);

  std::shared_ptr<HXMovingContentView> contentView_;
  std::shared_ptr<UIButton> deleteButton_;
  std::shared_ptr<UIImageView> circleView_;
  double scale_ = 1;
  double arg_ = 0;
  CGPoint initialPoint_;
  double initialArg_ = 0;
  double initialScale_ = 1;
  bool active_ = false;
  double minScale_ = double(0.2f);
  double maxScale_ = 3;
  double screenScale_ = 1;
  double deactivatedDelay_ = 4;
  std::shared_ptr<UIView> view_;
  std::shared_ptr<HXStickerItem> item_;
};
