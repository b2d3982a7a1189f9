#pragma once
// A one-line text input: tapping it focuses it (the keyboard shows), typed text goes in at
// the end through the delegate's veto, the return key asks the delegate. Sends the editing
// control events and UITextFieldTextDidChangeNotification. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UITextFieldDelegate.h"

inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

// UITextBorderStyle.
enum class UITextBorderStyle : int64_t { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };

class UITextField : public UIControl {
 public:
  using UIControl::UIControl;

  std::string text() const { return text_; }
  void setText(const std::string& text);
  std::string placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p) { placeholder_ = p, setNeedsDisplay(); }
  UIFont font() const { return font_; }
  void setFont(const UIFont& f) { font_ = f, setNeedsDisplay(); }
  UIColor textColor() const { return textColor_; }
  void setTextColor(const UIColor& c) { textColor_ = c, setNeedsDisplay(); }
  int64_t textAlignment() const { return alignment_; }
  void setTextAlignment(int64_t a) { alignment_ = a, setNeedsDisplay(); }
  UITextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(UITextBorderStyle s) { borderStyle_ = s, setNeedsDisplay(); }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) { secure_ = s, setNeedsDisplay(); }
  int64_t keyboardType() const { return keyboardType_; }
  void setKeyboardType(int64_t t) { keyboardType_ = t; }
  int64_t returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(int64_t t) { returnKeyType_ = t; }
  std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UITextFieldDelegate>& d) { delegate_ = d; }
  bool isEditing() const { return isFirstResponder(); }

  bool canBecomeFirstResponder() const override { return isEnabled() && !isHidden(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void touchesEnded(const UITouchList& touches) override;

  void drawRect(CGContext& ctx, CGRect rect) override;
  std::vector<std::string> accessibilityTitles() const override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void replace(NSRange range, size_t byteStart, size_t byteLength, const std::string& replacement);

  std::string text_, placeholder_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor textColor_ = UIColor::blackColor();
  int64_t alignment_ = 4;
  UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
  bool secure_ = false;
  int64_t keyboardType_ = 0;
  int64_t returnKeyType_ = 0;
  std::weak_ptr<UITextFieldDelegate> delegate_;
};

// The length of UTF-8 text in UTF-16 units.
size_t UTF16Length(const std::string& utf8);
// The byte length of the last character of UTF-8 text (0 for empty text).
size_t UTF8LastCharacterBytes(const std::string& utf8);
