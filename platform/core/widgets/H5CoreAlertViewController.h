#pragma once
// The core's alert controller: a card with a title, a text and a row or column of buttons,
// placed at the top, middle or bottom of the screen. A tap tells the delegate (held weakly),
// which dismisses the controller. Main thread only; owned by whoever presents it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/widgets/H5CoreAlertViewControllerDelegate.h"
#include "platform/ui/UIViewController.h"

class UIView;

class H5CoreAlertViewController : public UIViewController {
 public:
  // verticalAlign: 0 centre, 1 top, 2 bottom.
  static std::shared_ptr<H5CoreAlertViewController> initWithTitle(std::string title, std::string withContent,
                                                                  std::vector<std::string> withButtons,
                                                                  int64_t withVerticalAlign);
  std::shared_ptr<H5CoreAlertViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<H5CoreAlertViewControllerDelegate>& d) { delegate_ = d; }
  void setDelegate(std::nullptr_t) { delegate_.reset(); }

  const std::string& alertTitle() const { return title_; }
  const std::string& content() const { return content_; }
  const std::vector<std::string>& buttons() const { return buttons_; }
  int64_t verticalAlign() const { return verticalAlign_; }
  // The card, once the view is loaded.
  std::shared_ptr<UIView> card() const { return card_; }

  void clickButtonAtIndex(int64_t index);

 protected:
  void loadView() override;

 private:
  std::string title_, content_;
  std::vector<std::string> buttons_;
  int64_t verticalAlign_ = 0;
  std::weak_ptr<H5CoreAlertViewControllerDelegate> delegate_;
  std::shared_ptr<UIView> card_;
};
