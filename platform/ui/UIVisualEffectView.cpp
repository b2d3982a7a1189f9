/*
 * Paints a translucent tone picked by the effect's style over the view's bounds and keeps a
 * content view stretched across them.
 */
#include "platform/ui/UIVisualEffectView.h"

#include "platform/graphics/CGContext.h"

UIColor UIBlurEffect::tint() const {
  switch (style) {
    case UIBlurEffectStyle::Dark: return UIColor::colorWithWhite(0.11, 0.73);
    case UIBlurEffectStyle::ExtraLight: return UIColor::colorWithWhite(0.97, 0.8);
    // Light shares the last return with values outside the enum, so each path yields a colour.
    case UIBlurEffectStyle::Light: break;
  }
  return UIColor::colorWithWhite(1, 0.6);
}

std::shared_ptr<UIVisualEffectView> UIVisualEffectView::initWithEffect(const UIBlurEffect& effect) {
  auto view = std::make_shared<UIVisualEffectView>(effect);
  view->contentView_ = std::make_shared<UIView>();
  view->addSubview(view->contentView_);
  return view;
}

void UIVisualEffectView::layoutSubviews() {
  UIView::layoutSubviews();
  // A view made by the constructor alone has no content view.
  if (contentView_) contentView_->setFrame(bounds());
}

void UIVisualEffectView::drawRect(CGContext& context, CGRect) {
  const auto c = effect_.tint();
  context.fillRect(bounds(), {c.red, c.green, c.blue, c.alpha});
}
