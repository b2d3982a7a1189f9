/*
 * Builds an alert's actions and runs their handlers.
 */
#include "platform/ui/UIAlertAction.h"

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style, Handler handler) {
  auto a = std::make_shared<UIAlertAction>();
  a->title_ = std::move(title);
  a->style_ = style;
  a->handler_ = std::move(handler);
  return a;
}

void UIAlertAction::performHandler() {
  if (!handler_) return;
  // The handler may drop the last other reference to this action, so one is held until it returns.
  auto self = selfAs<UIAlertAction>();
  auto handler = handler_;
  handler(*this);
}
