/*
 * Builds and draws the bubble as a view whose text and icon are subviews made on first use. The
 * setters leave each subview at its own size, and needLayout reads those sizes back, so it has to
 * run after them. drawRect paints body and pointer from the bounds, which fit only if the view was
 * given the size needLayout returned.
 */
#include "plugins/location/ZPMapBubbleView.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"
#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {
// Strip below the body: needLayout adds it to the height and drawRect takes it off again, so both
// must use the same value.
constexpr double kPointerHeight = 10;
constexpr double kPointerWidth = 20;
}  // namespace

std::shared_ptr<ZPMapBubbleView> ZPMapBubbleView::make(std::weak_ptr<ZPMapBubbleViewDelegate> delegate) {
  auto bubble = std::make_shared<ZPMapBubbleView>();
  bubble->delegate_ = std::move(delegate);
  bubble->setBackgroundColor(UIColor::clearColor());
  // The handler holds the bubble weakly, since the bubble keeps the recognizer and a strong hold
  // would keep both alive for ever.
  std::weak_ptr<ZPMapBubbleView> weak = bubble;
  auto tap = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
    auto self = weak.lock();
    if (!self || r.state() != UIGestureRecognizerState::Recognized) return;
    if (auto d = self->delegate_.lock()) d->click(*self);
  });
  tap->setNumberOfTapsRequired(1);
  tap->setNumberOfTouchesRequired(1);
  tap->setCancelsTouchesInView(false);
  bubble->addGestureRecognizer(tap);
  return bubble;
}

void ZPMapBubbleView::setText(const std::optional<std::string>& text) {
  if (!text) return;
  if (!textView_) {
    textView_ = std::make_shared<UILabel>();
    textView_->setBackgroundColor(UIColor::clearColor());
    textView_->setTextColor(UIColor::whiteColor());
    textView_->setFont(UIFont::systemFontOfSize(12));
    addSubview(textView_);
  }
  textView_->setText(*text);
  // Set before sizeToFit, which measures within the line limit: a text with one line break gets
  // two lines.
  textView_->setNumberOfLines(static_cast<int64_t>(std::count(text->begin(), text->end(), '\n')) + 1);
  textView_->sizeToFit();
}

void ZPMapBubbleView::setIcon(const std::shared_ptr<UIImage>& image) {
  if (!image) return;
  if (!iconView_) {
    iconView_ = std::make_shared<UIImageView>();
    addSubview(iconView_);
  }
  iconView_->setImage(image);
  iconView_->setFrame({iconView_->frame().origin, image->size()});
}

void ZPMapBubbleView::setContentImage(const std::shared_ptr<UIImage>& image) {
  if (!image) return;
  userContentImg_ = true;
  if (textView_) {
    textView_->setText("");
    textView_->setFrame({});
    textView_->setHidden(true);
  }
  setIcon(image);
  setNeedsDisplay();
}

CGSize ZPMapBubbleView::needLayout() {
  const CGSize text = textView_ ? textView_->frame().size : CGSize{};
  const CGSize icon = iconView_ ? iconView_->frame().size : CGSize{};
  if (textView_) textView_->setFrame({8, 4, text.width, text.height});
  // With a 40 x 15 text and a 20 x 20 icon, the icon starts at x 48 and the bubble is 76 x 38, the
  // last 10 for the pointer.
  if (iconView_) iconView_->setFrame({textView_ ? 8 + text.width : 0, 4, icon.width, icon.height});
  return {16 + text.width + icon.width, 8 + std::max(text.height, icon.height) + (userContentImg_ ? 0 : kPointerHeight)};
}

void ZPMapBubbleView::drawRect(CGContext& context, CGRect) {
  if (userContentImg_) return;
  const CGRect b = bounds();
  const double bodyBottom = b.size.height - kPointerHeight;
  auto outline = UIBezierPath::bezierPathWithRoundedRect({0, 0, b.size.width, bodyBottom}, 6);
  ::CGPath pointer;
  // On a 76 x 38 view the body ends at y 28 and the pointer runs from (28, 28) over (38, 38) to
  // (48, 28).
  CGPathMoveToPoint(pointer, b.size.width / 2 - kPointerWidth / 2, bodyBottom);
  CGPathAddLineToPoint(pointer, b.size.width / 2, b.size.height);
  CGPathAddLineToPoint(pointer, b.size.width / 2 + kPointerWidth / 2, bodyBottom);
  CGPathCloseSubpath(pointer);
  const CGColor grey{0.3, 0.3, 0.3, 0.8};
  context.fillPath(outline.CGPath(), grey);
  context.fillPath(pointer, grey);
  layer()->setShadowColor(UIColor::blackColor());
  layer()->setShadowOpacity(1);
  layer()->setShadowOffset({0, 0});
}
