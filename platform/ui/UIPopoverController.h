#pragma once
// The older tablet popover: a box beside an anchor rectangle in a view, holding a content
// controller's view over the window. A tap outside the box dismisses it and tells the
// delegate; turning the interface asks the delegate where to point. Found by the name
// "UIPopoverController" (registered with the core's classes). Main thread only; holds its
// content controller strongly and the delegate and anchor view weakly.
#include <cstdint>
#include <memory>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"

class UIPopoverControllerDelegate;
class UIView;
class UIViewController;

// UIPopoverArrowDirection bits.
inline constexpr uint64_t UIPopoverArrowDirectionUp = 1;
inline constexpr uint64_t UIPopoverArrowDirectionDown = 2;
inline constexpr uint64_t UIPopoverArrowDirectionLeft = 4;
inline constexpr uint64_t UIPopoverArrowDirectionRight = 8;
inline constexpr uint64_t UIPopoverArrowDirectionAny = 15;

class UIPopoverController : public NSObject {
 public:
  ~UIPopoverController() override;
  static std::shared_ptr<UIPopoverController> initWithContentViewController(std::shared_ptr<UIViewController> content);

  std::shared_ptr<UIViewController> contentViewController() const { return content_; }
  std::shared_ptr<UIPopoverControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIPopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  CGSize popoverContentSize() const { return contentSize_; }
  void setPopoverContentSize(CGSize size) { contentSize_ = size; }
  bool isPopoverVisible() const { return visible_; }

  // Shows the content beside `rect` (in `inView`'s coordinates), in the view's window; does
  // nothing when it already shows or the view is in no window. The content appears (its
  // appearance calls) at once, or after a fade when animated.
  void presentPopoverFromRect(CGRect rect, const std::shared_ptr<UIView>& inView, uint64_t permittedArrowDirections,
                              bool animated);
  // Takes it off screen without telling the delegate.
  void dismissPopoverAnimated(bool animated);

  // Where it points (in the anchor view) and the box on screen, window coordinates.
  CGRect anchorRect() const { return anchorRect_; }
  std::shared_ptr<UIView> anchorView() const { return anchorView_.lock(); }
  uint64_t permittedArrowDirections() const { return arrows_; }
  CGRect boxFrame() const;

 private:
  void layoutBox();
  void userTappedOutside();
  void interfaceTurned();

  std::shared_ptr<UIViewController> content_;
  std::weak_ptr<UIPopoverControllerDelegate> delegate_;
  CGSize contentSize_ = CGSizeMake(320, 480);
  bool visible_ = false;
  CGRect anchorRect_ = CGRectZero;
  std::weak_ptr<UIView> anchorView_;
  uint64_t arrows_ = UIPopoverArrowDirectionAny;
  std::shared_ptr<UIView> backdrop_;  // over the window while shown: takes the taps outside
  std::shared_ptr<UIView> box_;
};
