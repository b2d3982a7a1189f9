/*
 * Shows an index-based alert by building a UIAlertController from the stored title, message,
 * buttons and field. show presents it from the topmost presented controller and does nothing
 * without one or while an earlier alert is still alive. A tap copies the typed text back into
 * field_ before the delegate hears the index, so the delegate can read it through
 * textFieldAtIndex.
 */
#include "platform/ui/UIAlertView.h"

#include <utility>

#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

std::shared_ptr<UIAlertView> UIAlertView::initWithTitle(std::string title, std::string message,
                                                        const std::shared_ptr<UIAlertViewDelegate>& delegate) {
  auto a = std::make_shared<UIAlertView>();
  a->title_ = std::move(title);
  a->message_ = std::move(message);
  a->delegate_ = delegate;
  return a;
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle s) {
  style_ = s;
  // Each call replaces the field, so a placeholder or text set on the earlier one is lost.
  field_ = s == UIAlertViewStyle::Default ? nullptr : std::make_shared<UITextField>();
}

int64_t UIAlertView::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  // Indexes follow the order of adding, from 0.
  return int64_t(buttons_.size()) - 1;
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(int64_t index) const { return index == 0 ? field_ : nullptr; }

void UIAlertView::show() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  auto presenter = window ? window->rootViewController() : nullptr;
  while (presenter && presenter->presentedViewController()) presenter = presenter->presentedViewController();
  if (!presenter || !shown_.expired()) return;
  auto shown = UIAlertController::alertControllerWithTitle(title_, message_, UIAlertControllerStyle::Alert);
  shown_ = shown;
  if (field_) {
    shown->addTextFieldWithConfigurationHandler(nullptr);
    // The alert's own field stands for this one: the text typed there is read back on a tap.
    shown->textFields().front()->setPlaceholder(field_->placeholder());
  }
  auto self = selfAs<UIAlertView>();  // held by its buttons while on screen
  for (int64_t i = 0; i < numberOfButtons(); ++i) {
    auto style = i == cancel_ ? UIAlertActionStyle::Cancel : UIAlertActionStyle::Default;
    shown->addAction(UIAlertAction::actionWithTitle(buttons_[size_t(i)], style, [self, i](UIAlertAction&) {
      // Clearing shown_ before the delegate is told lets it call show again from its callback.
      auto shown = std::exchange(self->shown_, {}).lock();
      if (self->field_ && shown && !shown->textFields().empty()) self->field_->setText(shown->textFields().front()->text());
      if (auto d = self->delegate()) d->didDismissWithButtonIndex(*self, i);
    }));
  }
  presenter->presentViewController(shown, true);
}

// Taking the alert down this way runs no button handler, so the delegate is not told; the index is
// unused.
void UIAlertView::dismissWithClickedButtonIndex(int64_t, bool animated) {
  auto shown = std::exchange(shown_, {}).lock();
  if (shown) shown->dismissViewControllerAnimated(animated);
}
