/*
 * Shows a short message, with or without an icon, that fades away by itself. The setters store
 * their value and ask for a new layout; place() then measures text and icon, sizes the box around
 * them and positions it in its parent. An instance's show() places the toast, reports it through
 * the notification centre and starts a timer that calls hide(). showCount_ ties each timer and
 * fade to the show or hide that started it, so an outdated one does nothing.
 */
#include "platform/core/widgets/H5XUIToast.h"

#include <algorithm>
#include <cctype>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/foundation/NSStringCase.h"

namespace {
constexpr double kToastPadding = 12, kToastGap = 8, kToastMargin = 20, kToastFade = 0.2;
constexpr double kMaxIconSide = 48;

// Both forms of show report through here; the alignment is 0 top, 1 centre, 2 bottom.
void tellObserver(const std::string& text, int64_t verticalAlignment) {
  NSNotificationCenter::defaultCenter().postNotificationName(H5XUIToastDidShowNotification, nullptr,
                                                             H5XUIToastShown{text, verticalAlignment});
}


// Rich text as plain text: line-breaking tags become new lines, other tags go, the common
// entities are decoded.
std::string plainText(const std::string& html) {
  // One pass from left to right: a<br>b &amp; c gives a, a new line, then b & c. Decoded text is
  // not scanned again, so &amp;lt; ends as &lt; and not as <.
  std::string out;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const size_t end = html.find('>', i);
      // Without a closing bracket the rest of the text is dropped.
      if (end == std::string::npos) break;
      std::string tag = lowercaseString(html.substr(i + 1, end - i - 1));
      // Removing white space lets <br /> match br/. The unsigned char matters, as isspace is
      // undefined for negative values.
      tag.erase(std::remove_if(tag.begin(), tag.end(), [](unsigned char c) { return std::isspace(c); }), tag.end());
      if (tag == "br" || tag == "br/" || tag == "/p" || tag == "/div") out += '\n';
      i = end + 1;
    } else if (html[i] == '&') {
      static const std::pair<const char*, const char*> entities[] = {
          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
      bool matched = false;
      for (const auto& [name, text] : entities) {
        if (html.compare(i, std::char_traits<char>::length(name), name) == 0) {
          out += text;
          i += std::char_traits<char>::length(name);
          matched = true;
          break;
        }
      }
      if (!matched) out += html[i++];
    } else {
      out += html[i++];
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}
}  // namespace

// Only posts the notification; no view is made here.
void H5XUIToast::show(const std::string& text, int64_t withVerticalAlignment) { tellObserver(text, withVerticalAlignment); }

H5XUIToast::H5XUIToast() {
  VEXO_DCHECK_MAIN_THREAD();
  // The subviews come in initToast: a view joins a tree only once it is shared.
  label_ = std::make_shared<UILabel>();
  icon_ = std::make_shared<UIImageView>();
}

std::shared_ptr<H5XUIToast> H5XUIToast::initWithSuperView(const std::shared_ptr<UIView>& superView, bool withType) {
  auto toast = std::make_shared<H5XUIToast>();
  toast->initToast(superView, withType);
  return toast;
}

void H5XUIToast::initToast(const std::shared_ptr<UIView>& superView, bool richText) {
  // Only remembered for placing: the toast is not added to superView here, so the caller has to do
  // that.
  superView_ = superView;
  richText_ = richText;
  setUserInteractionEnabled(false);
  setBackgroundColor(bkColor_);
  layer()->setCornerRadius(8);
  setClipsToBounds(true);
  label_->setTextColor(UIColor::whiteColor());
  label_->setFont(UIFont::systemFontOfSize(15));
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(NSLineBreakByWordWrapping);
  label_->setTextAlignment(NSTextAlignmentCenter);
  addSubview(label_);
  icon_->setContentMode(UIViewContentMode::ScaleAspectFit);
  icon_->setHidden(true);
  addSubview(icon_);
}

void H5XUIToast::setRichTextStyle(nlohmann::json style) {
  richTextStyle_ = std::move(style);
  // The page's style: an "align" that is not text is ignored.
  const auto& alignValue = ZPPluginParamHelper::member(richTextStyle_, "align");
  // With a missing or unknown align, none of the cases below applies and the label keeps its
  // alignment.
  const std::string align = alignValue.is_string() ? alignValue.get<std::string>() : std::string();
  if (align == "left") label_->setTextAlignment(NSTextAlignmentLeft);
  if (align == "right") label_->setTextAlignment(NSTextAlignmentRight);
  if (align == "center") label_->setTextAlignment(NSTextAlignmentCenter);
}

void H5XUIToast::setLabelText(const std::string& text) {
  labelText_ = text;
  // labelText_ keeps the raw text, and label, measuring and notification all take displayedText(),
  // so they agree.
  label_->setText(displayedText());
  setNeedsLayout();
}

std::string H5XUIToast::displayedText() const { return richText_ ? plainText(labelText_) : labelText_; }

void H5XUIToast::setImageSize(CGSize size) {
  imageSize_ = size;
  setNeedsLayout();
}

void H5XUIToast::setIconImage(std::shared_ptr<UIImage> image) {
  iconImage_ = std::move(image);
  icon_->setImage(iconImage_);
  icon_->setHidden(!iconImage_);
  setNeedsLayout();
}

void H5XUIToast::setLayoutMode(int64_t mode) {
  layoutMode_ = mode;
  setNeedsLayout();
}

void H5XUIToast::setAlignment(bool right) {
  alignment_ = right;
  setNeedsLayout();
}

void H5XUIToast::setVerticalAlignment(int64_t value) {
  verticalAlignment_ = value;
  setNeedsLayout();
}

void H5XUIToast::setBkColor(const UIColor& color) {
  bkColor_ = color;
  setBackgroundColor(color);
}

// The view the toast really sits in wins over the one given at the start; with neither left, the
// result is null and place() does nothing.
std::shared_ptr<UIView> H5XUIToast::placementView() const {
  if (auto parent = superview()) return parent;
  return superView_.lock();
}

// ---- layout -------------------------------------------------------------------------------

void H5XUIToast::place() {
  auto parent = placementView();
  if (!parent) return;
  const CGRect pb = parent->bounds();
  const UIEdgeInsets safe = parent->safeAreaInsets();
  const std::string text = displayedText();
  // The text wraps at 80% of the parent's width less the padding: 276 in a parent 375 wide.
  const CGSize textSize =
      text.empty() ? CGSize{0, 0} : label_->sizeThatFits({pb.size.width * 0.8 - 2 * kToastPadding, 0});
  CGSize iconSize{0, 0};
  if (iconImage_) {
    iconSize = imageSize_.width > 0 && imageSize_.height > 0 ? imageSize_ : iconImage_->size();
    // Only the image's own size is capped, not one set with both sides positive. An image of 96 by
    // 60 is scaled by 0.5 to 48 by 30.
    if (!(imageSize_.width > 0 && imageSize_.height > 0) && std::max(iconSize.width, iconSize.height) > kMaxIconSide) {
      const double k = kMaxIconSide / std::max(iconSize.width, iconSize.height);
      iconSize = {iconSize.width * k, iconSize.height * k};
    }
  }
  // The gap counts only between two visible parts. With an icon of 48 by 30 and text of 100 by 18,
  // the padded box is 180 by 54 inline and 124 by 80 stacked.
  const bool both = iconImage_ && !text.empty();
  CGSize box;
  if (layoutMode_ == kLayoutInline) {
    box = {iconSize.width + (both ? kToastGap : 0) + textSize.width, std::max(iconSize.height, textSize.height)};
  } else {
    box = {std::max(iconSize.width, textSize.width), iconSize.height + (both ? kToastGap : 0) + textSize.height};
  }
  box = {box.width + 2 * kToastPadding, box.height + 2 * kToastPadding};
  double x = (pb.size.width - box.width) / 2;
  // alignment_ has three states: unset stays centred, true goes right, false goes left. A box 180
  // wide in a parent 375 wide gets x = 97.5, 175 or 20.
  if (alignment_) x = *alignment_ ? pb.size.width - box.width - kToastMargin : kToastMargin;
  // The default is the bottom, 60 above the safe area: height 800, inset 34 and box 54 give y =
  // 652.
  double y = pb.size.height - safe.bottom - box.height - 60;
  if (verticalAlignment_ == kTop) y = safe.top + kToastMargin;
  if (verticalAlignment_ == kCenter) y = (pb.size.height - box.height) / 2;
  // The bounds origin is added so that the toast stays in the visible part of a scrolled parent.
  setFrame(CGRectMake(pb.origin.x + x, pb.origin.y + y, box.width, box.height));
  if (layoutMode_ == kLayoutInline) {
    icon_->setFrame(CGRectMake(kToastPadding, (box.height - iconSize.height) / 2, iconSize.width, iconSize.height));
    const double left = kToastPadding + iconSize.width + (both ? kToastGap : 0);
    label_->setFrame(CGRectMake(left, (box.height - textSize.height) / 2, textSize.width, textSize.height));
  } else {
    icon_->setFrame(CGRectMake((box.width - iconSize.width) / 2, kToastPadding, iconSize.width, iconSize.height));
    const double top = kToastPadding + iconSize.height + (both ? kToastGap : 0);
    // The label spans the whole inner width, so that left or right text alignment shows even under
    // a wider icon.
    label_->setFrame(CGRectMake(kToastPadding, top, box.width - 2 * kToastPadding, textSize.height));
  }
}

// The frame depends on the parent and the content, not on the toast's present frame, so running it
// again gives the same result.
void H5XUIToast::layoutSubviews() { place(); }

// ---- showing ------------------------------------------------------------------------------

void H5XUIToast::show(bool) {
  VEXO_DCHECK_MAIN_THREAD();
  showing_ = true;
  // Each show and hide raises the count. If a second show makes it 2, the first one's timer still
  // carries 1 and does nothing, so the toast stays for the second one's full time. It is raised
  // before the animations are removed, so a fade's completion already finds itself outdated.
  const uint64_t shown = ++showCount_;
  place();
  // It appears at once, so the screen shows it from the line that asked for it; it fades
  // out when it hides.
  layer()->removeAllAnimations();
  // An earlier fade may have left the alpha at 0.
  setAlpha(1);
  // The host's numbering: 0 top, 1 centre, 2 bottom.
  tellObserver(displayedText(), verticalAlignment_ == kTop ? 0 : verticalAlignment_ == kCenter ? 1 : 2);
  // A waiting timer must not keep a discarded toast alive.
  std::weak_ptr<H5XUIToast> weak = weakAs<H5XUIToast>();
  DispatchQueue::main()->asyncAfter(autoHideTime_, [weak, shown] {
    auto self = weak.lock();
    if (self && self->showing_ && self->showCount_ == shown) self->hide(true);
  });
}

void H5XUIToast::hide(bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!showing_) return;
  showing_ = false;
  // A show during the fade raises the count again, and the completion below then leaves the toast
  // in its parent.
  const uint64_t hidden = ++showCount_;
  // Leaving the parent may drop the last owner, so this reference, also held by the fade's blocks,
  // keeps the toast alive until they are done.
  auto self = selfAs<H5XUIToast>();
  if (!animated) return removeFromSuperview();
  UIView::animateWithDuration(kToastFade, [self] { self->setAlpha(0); }, [self, hidden](bool) {
    if (self->showCount_ == hidden) self->removeFromSuperview();
  });
}
