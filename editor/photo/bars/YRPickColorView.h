#pragma once
// The horizontal colour strip of the draw menu and the text bar: equal segments forming a
// 10-point bar with rounded ends, a capsule indicator over the chosen segment that follows
// the finger, a magnifier drop above it in the window while touched, and every colour
// touched reported to the delegate. Main thread only; owned by its superview.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"

class UIImage;
class UIWindow;
class YRPickColorViewDelegate;

class YRPickColorView : public UIView {
 public:
  using PickColorEndBlock = std::function<void(const UIColor&)>;

  // initWithFrame: and initWithFrame:colors: (the picker must be shared to hold subviews).
  static std::shared_ptr<YRPickColorView> initWithFrame(const CGRect& frame);
  static std::shared_ptr<YRPickColorView> initWithFrame(const CGRect& frame, std::vector<UIColor> colors);
  explicit YRPickColorView(const CGRect& frame) : UIView(frame) {}

  bool animation() const { return animation_; }
  void setAnimation(bool animation) { animation_ = animation; }
  bool showHorizontal() const { return showHorizontal_; }
  void setShowHorizontal(bool show);
  const UIColor& color() const { return color_; }
  // The colour if it is in the list, else the first; the delegate is not told.
  void setColor(const UIColor& color);
  size_t index() const { return index_; }
  // An index past the list selects 0; the delegate is not told.
  void setIndex(size_t index);
  const std::vector<UIColor>& colors() const { return colors_; }
  void setColors(std::vector<UIColor> colors);
  // Shapes the magnifier as the image (its size; a drop for "EditImageWaterDrop.png").
  void setMagnifierMaskImage(const std::shared_ptr<UIImage>& image);
  std::shared_ptr<YRPickColorViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<YRPickColorViewDelegate>& d) { delegate_ = d; }
  void setPickColorEndBlock(PickColorEndBlock block) { pickColorEndBlock_ = std::move(block); }
  double colorWidth() const { return colorWidth_; }
  std::shared_ptr<UIView> showColorsContainer() const { return showColorsContainer_.lock(); }
  std::shared_ptr<UIView> magnifierView() const { return magnifierView_.lock(); }
  // The window the magnifier rises into; weak, as the window usually holds the picker.
  std::shared_ptr<UIWindow> showColorWindow() const { return showColorWindow_.lock(); }
  void setShowColorWindow(const std::shared_ptr<UIWindow>& window) { showColorWindow_ = window; }

  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void touchesEnded(const UITouchList& touches) override;
  void touchesCancelled(const UITouchList& touches) override;
  bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return false; }
  std::shared_ptr<UIView> hitTest(CGPoint point) override;
  void drawRect(CGContext& context, CGRect rect) override;

 protected:
  void layoutSubviews() override;

 private:
  using Completion = std::function<void(const UIColor&, double x, double centreY)>;
  void commUI();
  void createShowColorsContainer();
  void calu(int ignored, CGPoint point, const Completion& completion);
  void follow(CGPoint point);
  void startAnimation();
  double indicatorCentreX() const;

  bool animation_ = true;
  bool showHorizontal_ = false;
  UIColor color_;
  size_t index_ = 0;
  std::weak_ptr<YRPickColorViewDelegate> delegate_;
  PickColorEndBlock pickColorEndBlock_;
  std::vector<UIColor> colors_;
  std::weak_ptr<UIView> showColorsContainer_;
  double colorWidth_ = 0;
  std::weak_ptr<UIWindow> showColorWindow_;
  std::weak_ptr<UIView> magnifierView_;
  CGPoint initialPoint_;
};
