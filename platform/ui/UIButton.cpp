/*
 * Shows a title, an image and a background chosen by the control's state. Setters write into
 * per-state maps and mostly end in refresh, which looks up the values for the current state and
 * copies them into a label and an image view; a state change takes the same path. The background
 * has no view of its own and is painted in drawRect. The two subviews are made on first need by
 * ensureParts, so code here that touches them calls it first or checks for null.
 */
#include "platform/ui/UIButton.h"

#include "platform/graphics/CGContext.h"

UIButton::UIButton() = default;

UIButton::UIButton(const CGRect& frame) : UIControl(frame) {}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
  auto b = std::make_shared<UIButton>();
  // Must be set before ensureParts, which picks the title's font size from the type and does so
  // only once.
  b->type_ = type;
  b->ensureParts();
  return b;
}

void UIButton::ensureParts() {
  // The label doubles as the mark that the parts exist. The refresh call below comes back into
  // this method and ends at this return, so both parts must be assigned before it runs.
  if (titleLabel_) return;
  titleLabel_ = std::make_shared<UILabel>();
  titleLabel_->setFont(UIFont::systemFontOfSize(type_ == UIButtonType::Custom ? 18 : 17));
  titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  imageView_ = std::make_shared<UIImageView>();
  imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
  addSubview(imageView_);
  addSubview(titleLabel_);
  refresh();
}

void UIButton::didMoveToSuperview() { ensureParts(); }

template <class T>
std::optional<T> UIButton::lookup(const std::map<uint64_t, T>& m, uint64_t state) {
  // An exact match wins, then the single states in the order disabled, highlighted, selected,
  // normal. With entries for selected and normal only, highlighted plus selected misses its exact
  // key and the highlighted one, then gets the selected entry.
  auto it = m.find(state);
  if (it == m.end() && (state & UIControlStateDisabled)) it = m.find(UIControlStateDisabled);
  if (it == m.end() && (state & UIControlStateHighlighted)) it = m.find(UIControlStateHighlighted);
  if (it == m.end() && (state & UIControlStateSelected)) it = m.find(UIControlStateSelected);
  if (it == m.end()) it = m.find(UIControlStateNormal);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

void UIButton::setTitle(std::optional<std::string> title, uint64_t state) {
  if (title) titles_[state] = *title;
  else titles_.erase(state);
  refresh();
}

std::optional<std::string> UIButton::titleForState(uint64_t state) const { return lookup(titles_, state); }

void UIButton::setTitleColor(std::optional<UIColor> color, uint64_t state) {
  if (color) titleColors_[state] = *color;
  else titleColors_.erase(state);
  refresh();
}

UIColor UIButton::titleColorForState(uint64_t state) const {
  // A colour set for normal is found for the other states too, so it also replaces the faded
  // defaults below.
  if (auto c = lookup(titleColors_, state)) return *c;
  if (type_ == UIButtonType::Custom) return UIColor::whiteColor();
  if (state & UIControlStateDisabled) return UIColor::grayColor().colorWithAlphaComponent(0.5);
  auto tint = UIColor::systemBlueColor();
  return (state & UIControlStateHighlighted) ? tint.colorWithAlphaComponent(0.2) : tint;
}

void UIButton::setImage(std::shared_ptr<UIImage> image, uint64_t state) {
  images_[state] = std::move(image);
  refresh();
}

std::shared_ptr<UIImage> UIButton::imageForState(uint64_t state) const { return lookup(images_, state).value_or(nullptr); }

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, uint64_t state) {
  backgrounds_[state] = std::move(image);
  refresh();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(uint64_t state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}

void UIButton::setContentEdgeInsets(const UIEdgeInsets& insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}

void UIButton::refresh() {
  ensureParts();
  titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(titleColorForState(state()));
  imageView_->setImage(currentImage());
  setNeedsLayout();
  setNeedsDisplay();
}

void UIButton::stateDidChange() { refresh(); }

CGSize UIButton::sizeThatFits(CGSize) const {
  CGSize title = titleLabel_ ? titleLabel_->sizeThatFits(CGSizeZero) : CGSizeZero;
  CGSize image = currentImage() ? currentImage()->size() : CGSizeZero;
  // The height is at least 30 with the insets counted in: without an image, a title 20 high with
  // insets of 4 above and below gives max(20, 22) + 8 = 30, and one 25 high gives 33.
  return {title.width + image.width + contentInsets_.left + contentInsets_.right,
          std::max({title.height, image.height, 30.0 - contentInsets_.top - contentInsets_.bottom}) + contentInsets_.top +
              contentInsets_.bottom};
}

void UIButton::layoutSubviews() {
  ensureParts();
  auto content = UIEdgeInsetsInsetRect(bounds(), contentInsets_);
  CGSize title = titleLabel_->text().empty() ? CGSizeZero : titleLabel_->sizeThatFits(CGSizeZero);
  title.width = std::min(title.width, std::max(0.0, content.size.width));
  CGSize image = currentImage() ? currentImage()->size() : CGSizeZero;
  image.width = std::min(image.width, content.size.width);
  image.height = std::min(image.height, content.size.height);
  const double total = title.width + image.width;
  // Image and title are centred as one block, image first. In a content width of 200, an image 20
  // wide and a title 60 wide start at 60 and 80 from the content's left edge.
  double x = content.origin.x + (content.size.width - total) / 2;
  imageView_->setFrame(CGRectMake(x, CGRectGetMidY(content) - image.height / 2, image.width, image.height));
  titleLabel_->setFrame(CGRectMake(x + image.width, CGRectGetMidY(content) - title.height / 2, title.width, title.height));
}

void UIButton::drawRect(CGContext& ctx, CGRect) {
  // Painted over the whole bounds; the content insets move only the title and the image.
  auto bg = backgroundImageForState(state());
  auto pixels = bg ? bg->uprightCGImage() : nullptr;
  if (pixels) ctx.drawImage(*pixels, bounds());
}

std::vector<std::string> UIButton::accessibilityTitles() const {
  auto t = currentTitle();
  return t.empty() ? std::vector<std::string>{} : std::vector<std::string>{t};
}
