#pragma once
// An alert (a card in the middle) or action sheet (buttons at the bottom; a popover at its
// source on a tablet) with a title, a message, actions and, for alerts, text fields.
// Tapping an action dismisses the alert, then runs the action's handler. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIAlertAction.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPopoverPresentationController.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

enum class UIAlertControllerStyle : int64_t { ActionSheet = 0, Alert = 1 };

class UIAlertController : public UIViewController {
 public:
  static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                     std::optional<std::string> message,
                                                                     UIAlertControllerStyle preferredStyle);
  std::optional<std::string> title() const { return alertTitle_; }
  std::optional<std::string> message() const { return message_; }
  void setMessage(std::optional<std::string> m) { message_ = std::move(m); }
  UIAlertControllerStyle preferredStyle() const { return style_; }

  void addAction(const std::shared_ptr<UIAlertAction>& action);
  const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
  std::shared_ptr<UIAlertAction> preferredAction() const { return preferred_; }
  void setPreferredAction(const std::shared_ptr<UIAlertAction>& a) { preferred_ = a; }
  // Alerts only; an action sheet takes no text fields.
  void addTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configure);
  const std::vector<std::shared_ptr<UITextField>>& textFields() const { return textFields_; }
  // Present on a tablet, an action sheet is a popover pointing at this source.
  std::shared_ptr<UIPopoverPresentationController> popoverPresentationController();

  // What tapping the action's button does.
  void tapAction(const std::shared_ptr<UIAlertAction>& action);
  // Places the card(s) in the full-window view.
  void layoutAlert();
  // A tap outside the card: an action sheet's cancel action, if it has one.
  void tapOutside();

 protected:
  void loadView() override;

 private:
  bool isPopover() const;
  std::shared_ptr<UIButton> makeButton(const std::shared_ptr<UIAlertAction>& action);
  std::shared_ptr<UIAlertAction> cancelAction() const;

  std::shared_ptr<UIView> card_, cancelCard_;
  std::shared_ptr<UILabel> titleLabel_, messageLabel_;
  std::vector<std::pair<std::shared_ptr<UIAlertAction>, std::shared_ptr<UIButton>>> buttons_;

  std::optional<std::string> alertTitle_, message_;
  UIAlertControllerStyle style_ = UIAlertControllerStyle::Alert;
  std::vector<std::shared_ptr<UIAlertAction>> actions_;
  std::shared_ptr<UIAlertAction> preferred_;
  std::vector<std::shared_ptr<UITextField>> textFields_;
  std::shared_ptr<UIPopoverPresentationController> popover_;
  bool acting_ = false;
};
