/*
 * Builds an alert controller from the stored buttons and presents it from the topmost view
 * controller. A tap runs the button's action, which forgets the controller and then tells the
 * delegate the index. shown_ is weak and links the two: it blocks a second show and lets the sheet
 * be dismissed from code.
 */
#include "platform/ui/UIActionSheet.h"

#include <utility>

#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace {
// Follows the chain of presented controllers to its end; null without a key window or a root
// controller.
std::shared_ptr<UIViewController> topController() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  auto current = window ? window->rootViewController() : nullptr;
  while (current && current->presentedViewController()) current = current->presentedViewController();
  return current;
}
}  // namespace

std::shared_ptr<UIActionSheet> UIActionSheet::initWithTitle(std::optional<std::string> title,
                                                            const std::shared_ptr<UIActionSheetDelegate>& delegate) {
  auto s = std::make_shared<UIActionSheet>();
  s->title_ = std::move(title);
  s->delegate_ = delegate;
  return s;
}

int64_t UIActionSheet::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  return int64_t(buttons_.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(int64_t index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)] : std::string();
}

bool UIActionSheet::isVisible() const {
  auto shown = shown_.lock();
  return shown && shown->presentingViewController();
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>&) {
  auto presenter = topController();
  // Without a presenter, or while an earlier controller is still alive, the call does nothing.
  if (!presenter || !shown_.expired()) return;
  auto shown = UIAlertController::alertControllerWithTitle(title_, std::nullopt, UIAlertControllerStyle::ActionSheet);
  shown_ = shown;
  auto self = selfAs<UIActionSheet>();  // held by its buttons while on screen
  for (int64_t i = 0; i < numberOfButtons(); ++i) {
    // The default index -1 matches no button; if one index is both, cancel wins.
    auto style = i == cancel_ ? UIAlertActionStyle::Cancel
                              : (i == destructive_ ? UIAlertActionStyle::Destructive : UIAlertActionStyle::Default);
    shown->addAction(UIAlertAction::actionWithTitle(buttons_[size_t(i)], style, [self, i](UIAlertAction&) {
      // Cleared before the delegate hears of the tap, so that it can show the sheet again from its
      // callback.
      self->shown_.reset();
      self->clickButtonAtIndex(i);
    }));
  }
  presenter->presentViewController(shown, true);
}

void UIActionSheet::dismissWithClickedButtonIndex(int64_t, bool animated) {
  // Emptying shown_ first makes a second dismissal do nothing.
  auto shown = std::exchange(shown_, {}).lock();
  if (shown) shown->dismissViewControllerAnimated(animated);
}

void UIActionSheet::clickButtonAtIndex(int64_t buttonIndex) {
  // Keeps the sheet alive if the delegate drops the last other reference during the call.
  auto keep = selfAs<UIActionSheet>();
  if (auto d = delegate()) d->clickedButtonAtIndex(*this, buttonIndex);
}
