/*
 * Builds one menu row and keeps its look in step with its selected mark. Colours and images sit in
 * maps keyed by state, and displayView reads them once to size and fill the row. After that,
 * setSelected changes the existing label and icon in place, through weak pointers to views that
 * the row view owns.
 */
#include "editor/photo/bars/WCDropItem.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace {
constexpr double kRowWidth = 100;
constexpr double kPadding = 8;

template <class Map>
auto entryFor(const Map& map, int64_t state) -> std::optional<typename Map::mapped_type> {
  auto it = map.find(state);
  // No fallback to another state: the caller learns that this one has no entry.
  if (it == map.end()) return std::nullopt;
  return it->second;
}

NSAttributedString titleText(const std::string& title, const CGColor& colour) {
  return NSAttributedString(title, {NSFontDescription{"DejaVu Sans", 17}, colour});
}
}  // namespace

void WCDropItem::setTitleColor(std::optional<UIColor> color, int64_t state) {
  if (color) titleColorDict_[state] = *color;
  else titleColorDict_.erase(state);
}

void WCDropItem::setImage(std::shared_ptr<UIImage> image, int64_t state) {
  if (image) imageDict_[state] = std::move(image);
  else imageDict_.erase(state);
}

std::optional<UIColor> WCDropItem::colorForState(int64_t state) const { return entryFor(titleColorDict_, state); }

std::shared_ptr<UIImage> WCDropItem::imageForState(int64_t state) const {
  return entryFor(imageDict_, state).value_or(nullptr);
}

std::shared_ptr<UIView> WCDropItem::displayView() {
  // A row already built is returned as it is, so a title or image set later does not change its
  // size.
  if (displayView_) return displayView_;
  auto image = imageForState(0);
  // The selected image serves for measuring when there is no normal one, so an icon view exists if
  // either state has an image.
  if (!image) image = imageForState(1);
  const CGSize imageSize = image ? image->size() : CGSizeZero;
  // 24 is three paddings of 8: before the icon, between icon and title, and after the title. An
  // icon 20 wide leaves 56 for the title; without one, 100 less two paddings is 84.
  const double titleWidth = image ? kRowWidth - imageSize.width - 24 : 84;
  const auto text = titleText(title_, UIColor::whiteColor().CGColor());
  const CGSize suggested = CTFramesetterSuggestFrameSizeWithConstraints(text, {titleWidth, HUGE_VAL});
  const double th = suggested.height + 1;
  // The taller of icon and title decides, with 8 above and below. An icon 20 high and a title of
  // 22 give 38, with the icon at y 9 and the label at y 8.
  const double t = std::max(imageSize.height, th) + 16;

  auto row = std::make_shared<UIView>(CGRectMake(0, 0, kRowWidth, t));
  row->setBackgroundColor(UIColor::colorWithRed(39 / 255.0, 35 / 255.0, 35 / 255.0, double(0.8f)));
  double start = kPadding;
  if (image) {
    auto icon = std::make_shared<UIImageView>(
        CGRectMake(kPadding, (t - imageSize.height) / 2, imageSize.width, imageSize.height));
    icon->setContentMode(UIViewContentMode::ScaleAspectFit);
    icon->setImage(imageForState(state()));
    row->addSubview(icon);
    imageView_ = icon;
    start = CGRectGetMaxX(icon->frame()) + kPadding;
  }
  auto label = std::make_shared<UILabel>(CGRectMake(start, (t - th) / 2, suggested.width, th));
  label->setAttributedText(text);
  // Only the colour differs from the measured white text, so the label's size still fits.
  if (auto colour = colorForState(state())) label->setAttributedText(titleText(title_, colour->CGColor()));
  row->addSubview(label);
  textLabel_ = label;
  displayView_ = row;
  return displayView_;
}

void WCDropItem::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  // A state without its own colour or image leaves the label or icon as it stands. Before the row
  // is built both weak pointers are empty, and only the flag changes; displayView reads it later.
  if (auto colour = colorForState(state()))
    if (auto label = textLabel()) label->setAttributedText(titleText(title_, colour->CGColor()));
  if (auto image = imageForState(state()))
    if (auto icon = imageView()) icon->setImage(image);
}
