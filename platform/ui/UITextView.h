#pragma once
// A multi-line text input that scrolls: tapping it focuses it (the keyboard shows), typed
// text goes in at the end through the delegate's veto, the return key starts a new line.
// Posts UITextViewTextDidChangeNotification. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/UIFont.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextViewDelegate.h"

inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class UITextView : public UIScrollView {
 public:
  UITextView();
  explicit UITextView(const CGRect& frame);

  std::string text() const { return text_; }
  void setText(const std::string& text);
  UIFont font() const { return font_; }
  void setFont(const UIFont& f) { font_ = f, setNeedsDisplay(); }
  UIColor textColor() const { return textColor_; }
  void setTextColor(const UIColor& c) { textColor_ = c, setNeedsDisplay(); }
  int64_t textAlignment() const { return alignment_; }
  void setTextAlignment(int64_t a) { alignment_ = a, setNeedsDisplay(); }
  bool isEditable() const { return editable_; }
  void setEditable(bool e);
  UIEdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(const UIEdgeInsets& i) { inset_ = i, setNeedsDisplay(); }
  std::shared_ptr<UITextViewDelegate> textViewDelegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UITextViewDelegate>& d) { delegate_ = d; }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void touchesEnded(const UITouchList& touches) override;

  void drawRect(CGContext& ctx, CGRect rect) override;
  std::vector<std::string> accessibilityTitles() const override { return {text_}; }

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void replace(NSRange range, size_t byteStart, size_t byteLength, const std::string& replacement);
  void updateContentSize();
  struct TextStyle textStyle() const;

  std::string text_;
  UIFont font_ = UIFont::systemFontOfSize(12);
  UIColor textColor_ = UIColor::blackColor();
  int64_t alignment_ = 4;
  bool editable_ = true;
  UIEdgeInsets inset_{8, 5, 8, 5};
  std::weak_ptr<UITextViewDelegate> delegate_;
};
