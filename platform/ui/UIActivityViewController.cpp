#include "platform/ui/UIActivityViewController.h"

#include <cmath>

#include "platform/device/ShareSheets.h"
#include "platform/ui/UIImage.h"

namespace {
std::string describe(const UIActivityItem& item) {
  if (item.text) return "text: " + *item.text;
  if (item.url) return "url: " + *item.url;
  if (item.image) {
    const CGSize size = item.image->size();
    return "image: " + std::to_string(std::lround(size.width)) + "x" + std::to_string(std::lround(size.height));
  }
  return "none";
}
}  // namespace

UIActivityViewController::UIActivityViewController(std::vector<UIActivityItem> activityItems)
    : items_(std::move(activityItems)) {}

std::shared_ptr<UIPopoverPresentationController> UIActivityViewController::popoverPresentationController() {
  if (!popover_) popover_ = std::make_shared<UIPopoverPresentationController>();
  return popover_;
}

void UIActivityViewController::viewDidAppear(bool) {
  if (offered_) return;
  offered_ = true;
  ShareSheetOffer offer;
  for (const auto& item : items_) offer.items.push_back(describe(item));
  offer.popover = modalPresentationStyle() == UIModalPresentationStyle::Popover;
  ShareSheets::current().present(std::move(offer), [weak = weakAs<UIActivityViewController>()](bool completed) {
    if (auto self = weak.lock()) self->finish(completed);
  });
}

void UIActivityViewController::finish(bool completed) {
  auto self = selfAs<UIActivityViewController>();  // dismissing drops the presenter's hold
  dismissViewControllerAnimated(true);
  if (completion_) completion_(std::nullopt, completed);
}
