#pragma once
// The full-screen entry of a text sticker's text: a top bar with cancel and OK over a dark
// blur, a large multi-line text view whose layout manager draws a rounded background behind
// each line when that is on, and a bar above the keyboard with the background toggle and the
// colour picker. Input is held to `maxLimitCount` UTF-16 units. OK hands back an HXText.
// Main thread only; owned by its superview, it holds its layout manager and points at its
// subviews and delegate weakly. Stops observing the keyboard when destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/bars/YRPickColorViewDelegate.h"
#include "platform/ui/UITextViewDelegate.h"
#include "platform/ui/UIView.h"

class HXText;
class HXTextBarDelegate;
class HXTextViewBackgroundLayoutManager;
class UIButton;
class UITextView;
class YRPickColorView;
struct NSNotification;

class HXTextBar : public UIView, public UITextViewDelegate, public YRPickColorViewDelegate {
 public:
  using LayoutBlock = std::function<void(HXTextBar&)>;

  // initWithFrame:layout: (the block may set titles, colours and heights before the build),
  // initWithFrame:, init.
  static std::shared_ptr<HXTextBar> initWithFrame(const CGRect& frame, const LayoutBlock& layout = nullptr);
  static std::shared_ptr<HXTextBar> init() { return initWithFrame(CGRectZero); }
  explicit HXTextBar(const CGRect& frame) : UIView(frame) {}
  ~HXTextBar() override;

  const std::shared_ptr<HXText>& showText() const { return showText_; }
  void setShowText(const std::shared_ptr<HXText>& text);
  // Stored for the caller's layout block; the bar's own top bar does not read them.
  const std::optional<UIColor>& oKButtonTitleColorNormal() const { return oKButtonTitleColorNormal_; }
  void setOKButtonTitleColorNormal(std::optional<UIColor> c) { oKButtonTitleColorNormal_ = c; }
  const std::optional<UIColor>& cancelButtonTitleColorNormal() const { return cancelButtonTitleColorNormal_; }
  void setCancelButtonTitleColorNormal(std::optional<UIColor> c) { cancelButtonTitleColorNormal_ = c; }
  const std::string& oKButtonTitle() const { return oKButtonTitle_; }
  void setOKButtonTitle(std::string t) { oKButtonTitle_ = std::move(t); }
  const std::string& cancelButtonTitle() const { return cancelButtonTitle_; }
  void setCancelButtonTitle(std::string t) { cancelButtonTitle_ = std::move(t); }
  uint64_t maxLimitCount() const { return maxLimitCount_; }
  void setMaxLimitCount(uint64_t n) { maxLimitCount_ = n; }
  double customTopbarHeight() const { return customTopbarHeight_; }
  void setCustomTopbarHeight(double h) { customTopbarHeight_ = h; }
  double naviHeight() const { return naviHeight_; }
  void setNaviHeight(double h) { naviHeight_ = h; }
  std::shared_ptr<HXTextBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXTextBarDelegate>& d) { delegate_ = d; }
  std::shared_ptr<UIView> topbar() const { return topbar_.lock(); }
  std::shared_ptr<UITextView> hx_textView() const { return textView_.lock(); }
  std::shared_ptr<HXTextViewBackgroundLayoutManager> layoutManager() const { return layoutManager_; }
  std::shared_ptr<YRPickColorView> hx_colorSlider() const { return colorSlider_.lock(); }
  std::shared_ptr<UIView> hx_keyboardBar() const { return keyboardBar_.lock(); }

  // The 14 colours of the picker, in index order.
  static const std::vector<UIColor>& palette();

  void setTextSliderColorAtIndex(uint64_t index);
  void setTextSliderColor(const UIColor& color);
  void setTextColor(const UIColor& color);

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  void cancelButtonClick();
  void finishButtonClick();
  void fontBG_buttonClick(UIButton& button);
  void keyboardWillShow(const NSNotification& notification);
  void keyboardWillHide(const NSNotification& notification);

  // textView:shouldChangeTextInRange:replacementText:, textViewDidChange:
  std::optional<bool> textView(UITextView& textView, NSRange range, const std::string& replacement) override;
  std::optional<Done> textViewDidChange(UITextView& textView) override;
  // YRPickColorView:didSelectColor:
  std::optional<Done> YRPickColorViewDidSelectColor(YRPickColorView&, const UIColor& color) override;

 private:
  void customInit();
  void configCustomNaviBar();
  void configTextView();
  void configKeyBoardBar();
  void followKeyboard(const NSNotification& notification);
  void reachMaximumLimit();
  std::shared_ptr<UIButton> backgroundButton() const;

  std::shared_ptr<HXText> showText_;
  std::optional<UIColor> oKButtonTitleColorNormal_, cancelButtonTitleColorNormal_;
  std::string oKButtonTitle_, cancelButtonTitle_;
  uint64_t maxLimitCount_ = 0;
  double customTopbarHeight_ = 0;
  double naviHeight_ = 0;
  std::weak_ptr<HXTextBarDelegate> delegate_;
  std::weak_ptr<UIView> topbar_;
  std::weak_ptr<UITextView> textView_;
  std::shared_ptr<HXTextViewBackgroundLayoutManager> layoutManager_;
  std::weak_ptr<YRPickColorView> colorSlider_;
  std::weak_ptr<UIView> keyboardBar_;
};
