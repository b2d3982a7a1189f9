#pragma once
// The older systems' alert: a title, a message, buttons by index and, in the plain-text
// input style, one text field. A tap takes it away, then tells the delegate (held weakly).
// Drawn as the modern alert. Main thread only; held by its presentation while on screen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIAlertViewDelegate.h"

class UIAlertController;
class UITextField;

// UIAlertViewStyle.
enum class UIAlertViewStyle : int64_t { Default = 0, SecureTextInput = 1, PlainTextInput = 2 };

class UIAlertView : public NSObject {
 public:
  static std::shared_ptr<UIAlertView> initWithTitle(std::string title, std::string message,
                                                    const std::shared_ptr<UIAlertViewDelegate>& delegate);
  std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& d) { delegate_ = d; }
  void setDelegate(std::nullptr_t) { delegate_.reset(); }
  UIAlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(UIAlertViewStyle s);
  int64_t addButtonWithTitle(const std::string& title);
  int64_t numberOfButtons() const { return int64_t(buttons_.size()); }
  int64_t cancelButtonIndex() const { return cancel_; }
  void setCancelButtonIndex(int64_t i) { cancel_ = i; }
  // Null outside the text input styles.
  std::shared_ptr<UITextField> textFieldAtIndex(int64_t index) const;

  void show();
  void dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated);

 private:
  std::string title_, message_;
  std::weak_ptr<UIAlertViewDelegate> delegate_;
  UIAlertViewStyle style_ = UIAlertViewStyle::Default;
  std::vector<std::string> buttons_;
  int64_t cancel_ = -1;
  std::shared_ptr<UITextField> field_;
  // Held by its presenter while on screen; its buttons hold the alert view.
  std::weak_ptr<UIAlertController> shown_;
};
