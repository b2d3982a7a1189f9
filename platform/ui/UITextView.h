#pragma once
// A multi-line text input that scrolls, laid out by a layout manager over a text storage
// (its own, or the one behind the text container it is made with, so a subclassed manager
// can draw behind the lines). Typed text replaces the selection (the caret at the end unless
// set) and takes the typing attributes; every change is put to the delegate with the range
// it replaces. An input method's composition shows as marked text until committed. Tapping
// focuses it (the keyboard shows). Posts UITextViewTextDidChangeNotification. Main thread
// only; holds its text storage, which holds the managers and containers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextInput.h"
#include "platform/ui/UITextViewDelegate.h"

class NSLayoutManager;
class NSTextContainer;
class NSTextStorage;

inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class UITextView : public UIScrollView, public UITextInput {
 public:
  UITextView() : UITextView(CGRectZero) {}
  explicit UITextView(const CGRect& frame) : UITextView(frame, nullptr) {}
  // initWithFrame:textContainer: a container whose manager has a storage lays out in them;
  // none (or an unattached one) gets a storage and a manager of the view's own.
  UITextView(const CGRect& frame, std::shared_ptr<NSTextContainer> textContainer);

  std::string text() const;
  void setText(const std::string& text);
  NSAttributedString attributedText() const;
  void setAttributedText(const NSAttributedString& text);
  // The attributes of the first character (the typing attributes while empty).
  UIFont font() const;
  void setFont(const UIFont& f);
  UIColor textColor() const;
  void setTextColor(const UIColor& c);
  int64_t textAlignment() const;
  void setTextAlignment(int64_t a);
  // What typed text takes; setting the text, font, colour or alignment updates them.
  const NSTextAttributes& typingAttributes() const { return typingAttributes_; }
  void setTypingAttributes(const NSTextAttributes& a) { typingAttributes_ = a; }
  NSRange selectedRange() const { return selectedRange_; }
  void setSelectedRange(NSRange range);
  bool isEditable() const { return editable_; }
  void setEditable(bool e);
  UIEdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(const UIEdgeInsets& i);
  // Stored only: the keyboard here has one return key and checks no spelling.
  int64_t returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(int64_t t) { returnKeyType_ = t; }
  int64_t spellCheckingType() const { return spellCheckingType_; }
  void setSpellCheckingType(int64_t t) { spellCheckingType_ = t; }
  bool allowsNonContiguousLayout() const { return nonContiguousLayout_; }
  void setAllowsNonContiguousLayout(bool a) { nonContiguousLayout_ = a; }
  std::shared_ptr<NSTextStorage> textStorage() const { return storage_; }
  std::shared_ptr<NSLayoutManager> layoutManager() const;
  std::shared_ptr<NSTextContainer> textContainer() const { return container_; }
  std::shared_ptr<UITextViewDelegate> textViewDelegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UITextViewDelegate>& d) { delegate_ = d; }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void touchesEnded(const UITouchList& touches) override;

  // UITextInput
  UITextPosition endOfDocument() const override;
  std::optional<UITextRange> markedTextRange() const override;
  void setMarkedText(const std::string& text) override;
  void commitMarkedText(const std::string& text) override;
  void paste(const std::string& text) override;
  UITextInputMode textInputMode() const override;

  void drawRect(CGContext& ctx, CGRect rect) override;
  std::vector<std::string> accessibilityTitles() const override { return {text()}; }

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  void layoutSubviews() override;

 private:
  // Puts the change to the delegate, then makes it; false when refused.
  bool replace(NSRange range, const std::string& replacement);
  void textDidChange();
  void updateContentSize();
  // False when the width was already right.
  bool syncContainerSize();
  // Changes one attribute over the whole text and in the typing attributes.
  void applyToAll(const std::function<void(NSTextAttributes&)>& change);

  std::shared_ptr<NSTextStorage> storage_;
  std::shared_ptr<NSTextContainer> container_;
  NSTextAttributes typingAttributes_;
  NSRange selectedRange_;
  std::optional<NSRange> markedRange_;
  bool editable_ = true;
  int64_t returnKeyType_ = 0, spellCheckingType_ = 0;
  bool nonContiguousLayout_ = true;
  UIEdgeInsets inset_{8, 0, 8, 0};
  std::weak_ptr<UITextViewDelegate> delegate_;
};
