/*
 * Builds the share sheet's view and turns one answer into a dismissal and a completion call.
 * viewDidLoad makes the summary, the target tiles and Cancel from the items, and
 * viewDidLayoutSubviews places them. The first viewDidAppear offers the items to ShareSheets
 * together with a callback. A button's tap goes to ShareSheets rather than to the controller, and
 * the answer comes back through that callback into finish.
 */
#include "platform/ui/UIActivityViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/device/ShareSheets.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

namespace {
// Text is checked first, then url, then image, so the first one set decides the line. Image sizes
// are rounded to whole numbers: 99.6 by 50.2 gives "image: 100x50".
std::string describe(const UIActivityItem& item) {
  if (item.text) return "text: " + *item.text;
  if (item.url) return "url: " + *item.url;
  if (item.image) {
    const CGSize size = item.image->size();
    return "image: " + std::to_string(std::lround(size.width)) + "x" + std::to_string(std::lround(size.height));
  }
  return "none";
}

// The sheet's first line: the text, else the address, else how many pictures.
std::string sheetSummaryOf(const std::vector<UIActivityItem>& items) {
  // Each kind gets its own pass over the list, so a text wins even when an address stands before
  // it. An empty list ends as "0 images".
  size_t images = 0;
  for (const auto& item : items)
    if (item.text) return *item.text;
  for (const auto& item : items)
    if (item.url) return *item.url;
  for (const auto& item : items) images += item.image ? 1 : 0;
  return images == 1 ? "1 image" : std::to_string(images) + " images";
}

// Tiles of the targets and the Cancel button, answered through the phone's share sheet so a
// tap and the host's line end it alike; a tap before the sheet is up does nothing.
std::shared_ptr<UIButton> sheetButton(const std::string& title, UIColor fill, UIColor text, bool answer) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setTitle(title, UIControlStateNormal);
  button->setTitleColor(text, UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
  button->setBackgroundColor(fill);
  button->layer()->setCornerRadius(12);
  button->addTarget(nullptr, [answer](UIControl&) { ShareSheets::current().answer(answer); }, UIControlEventTouchUpInside);
  return button;
}

constexpr double kSheetMargin = 16, kSheetSummaryHeight = 44, kSheetTile = 76, kSheetCancelHeight = 52;
}  // namespace

UIActivityViewController::UIActivityViewController(std::vector<UIActivityItem> activityItems)
    : items_(std::move(activityItems)) {}

std::shared_ptr<UIPopoverPresentationController> UIActivityViewController::popoverPresentationController() {
  if (!popover_) popover_ = std::make_shared<UIPopoverPresentationController>();
  return popover_;
}

void UIActivityViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor{0.95, 0.95, 0.97, 1});
  summary_ = std::make_shared<UILabel>();
  summary_->setText(sheetSummaryOf(items_));
  summary_->setFont(UIFont::boldSystemFontOfSize(15));
  summary_->setTextColor(UIColor::blackColor());
  view()->addSubview(summary_);
  for (const auto& target : ShareSheets::targets()) {
    targets_.push_back(sheetButton(target, UIColor::whiteColor(), UIColor::blackColor(), true));
    view()->addSubview(targets_.back());
  }
  cancel_ = sheetButton("Cancel", UIColor::whiteColor(), UIColor{0, 0.48, 1, 1}, false);
  cancel_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
  view()->addSubview(cancel_);
}

void UIActivityViewController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  const CGRect b = view()->bounds();
  const double width = b.size.width - 2 * kSheetMargin;
  const double top = std::max(kSheetMargin, view()->safeAreaInsets().top);
  summary_->setFrame(CGRectMake(kSheetMargin, top, width, kSheetSummaryHeight));
  // One row of tiles, spread evenly; a narrow sheet wraps them.
  const auto perRow = std::max<size_t>(1, size_t((width + 8) / (kSheetTile + 8)));
  // Counting tiles with 8 added to the width keeps the gap at 8 or more when a row has several.
  // With bounds 390 wide, width is 358: 366 / 84 gives 4 tiles, and the gap is (358 - 304) / 3 =
  // 18. A single tile takes no gap, which avoids dividing by zero.
  const double gap = perRow > 1 ? (width - double(perRow) * kSheetTile) / double(perRow - 1) : 0;
  for (size_t i = 0; i < targets_.size(); ++i)
    targets_[i]->setFrame(CGRectMake(kSheetMargin + double(i % perRow) * (kSheetTile + gap),
                                     top + kSheetSummaryHeight + 8 + double(i / perRow) * (kSheetTile + 8), kSheetTile, kSheetTile));
  const double bottom = b.size.height - std::max(kSheetMargin, view()->safeAreaInsets().bottom);
  cancel_->setFrame(CGRectMake(kSheetMargin, bottom - kSheetCancelHeight, width, kSheetCancelHeight));
}

void UIActivityViewController::viewDidAppear(bool) {
  // A view can appear more than once; the flag keeps the items from being offered again.
  if (offered_) return;
  offered_ = true;
  ShareSheetOffer offer;
  for (const auto& item : items_) offer.items.push_back(describe(item));
  offer.popover = modalPresentationStyle() == UIModalPresentationStyle::Popover;
  // The callback holds the controller weakly, so it does not keep it alive; if the controller has
  // gone, the answer is dropped.
  ShareSheets::current().present(std::move(offer), [weak = weakAs<UIActivityViewController>()](bool completed) {
    if (auto self = weak.lock()) self->finish(completed);
  });
}

void UIActivityViewController::finish(bool completed) {
  auto self = selfAs<UIActivityViewController>();  // dismissing drops the presenter's hold
  dismissViewControllerAnimated(true);
  // The activity type stays empty: the tiles all answer with the same true, so the chosen target
  // is not known here.
  if (completion_) completion_(std::nullopt, completed);
}
