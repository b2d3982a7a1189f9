#pragma once
// The older systems' action sheet: buttons by index (a destructive and a cancel one among
// them), shown from a view; a tap tells the delegate (held weakly) the button's index. Drawn
// as the modern action sheet. Main thread only; owned by whoever shows it, and held by its
// presentation while on screen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIActionSheetDelegate.h"

class UIAlertController;
class UIView;

class UIActionSheet : public NSObject {
 public:
  static std::shared_ptr<UIActionSheet> initWithTitle(std::optional<std::string> title,
                                                      const std::shared_ptr<UIActionSheetDelegate>& delegate);
  std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& d) { delegate_ = d; }
  void setDelegate(std::nullptr_t) { delegate_.reset(); }
  std::optional<std::string> title() const { return title_; }

  // The new button's index.
  int64_t addButtonWithTitle(const std::string& title);
  int64_t numberOfButtons() const { return int64_t(buttons_.size()); }
  std::string buttonTitleAtIndex(int64_t index) const;
  int64_t cancelButtonIndex() const { return cancel_; }
  void setCancelButtonIndex(int64_t i) { cancel_ = i; }
  int64_t destructiveButtonIndex() const { return destructive_; }
  void setDestructiveButtonIndex(int64_t i) { destructive_ = i; }
  bool isVisible() const;

  void showInView(const std::shared_ptr<UIView>& view);
  // Takes the sheet away without telling the delegate of a tap.
  void dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated);
  // What a tap on the button does.
  void clickButtonAtIndex(int64_t buttonIndex);

 private:
  std::optional<std::string> title_;
  std::weak_ptr<UIActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  int64_t cancel_ = -1, destructive_ = -1;
  // Held by its presenter while on screen; its buttons hold the sheet.
  std::weak_ptr<UIAlertController> shown_;
};
