/*
 * Builds a dimmed cover with a panel of buttons from a store and turns taps into callbacks. The
 * rows are made once, in the constructor, so later changes to the store do not reach a menu
 * already built. The factory then attaches the panel and the cover's recognizer, which need a
 * shared owner, so a menu built by the constructor alone has no visible panel. Layout places the
 * rows by their order in the row list.
 */
#include "platform/core/widgets/VNQANavMenuView.h"

#include <filesystem>

#include "platform/core/widgets/VNQANavMenuStore.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {
constexpr double kInset = 12;

// Makes a new label on each call, because a view can have only one superview.
std::shared_ptr<UILabel> checkMark() {
  auto mark = std::make_shared<UILabel>(CGRectMake(kInset, 0, 20, VNQANavMenuView::kRowHeight));
  mark->setText("\u2713");
  mark->setTextColor(UIColor::systemBlueColor());
  return mark;
}
}  // namespace

VNQANavMenuView::VNQANavMenuView(std::shared_ptr<VNQANavMenuStore> store) : store_(std::move(store)) {
  setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
  panel_ = std::make_shared<UIView>();
  panel_->setBackgroundColor(UIColor::whiteColor());
  panel_->layer()->setCornerRadius(6);
  panel_->setClipsToBounds(true);
  auto row = [this](const std::string& title) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    panel_->addSubview(button);
    rows_.push_back(button);
    return button;
  };
  // Without a store the panel keeps no rows and gets zero height.
  if (!store_) return;
  auto header = row(store_->title);
  header->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
  header->addTarget(nullptr, [this](UIControl&) {
    auto self = selfAs<VNQANavMenuView>();  // the block may take the menu down and let it go
    // Running a copy keeps the block alive even if it replaces onHeader.
    if (auto block = onHeader) block();
  }, UIControlEventTouchUpInside);
  if (store_->badge) {
    auto dot = std::make_shared<UIView>(CGRectMake(0, 0, 8, 8));
    dot->setBackgroundColor(UIColor::redColor());
    dot->layer()->setCornerRadius(4);
    // The tag is how layoutSubviews finds the dot again.
    dot->setTag(1);
    header->addSubview(dot);
  }
  const auto& items = store_->menuItemArray();
  for (size_t i = 0; i < items.size(); ++i) {
    auto button = row(items[i]->title);
    std::error_code ec;
    // The error_code overload answers false for an unusable path instead of throwing. A real file
    // wins over the drawn check mark.
    if (!items[i]->iconPath.empty() && std::filesystem::is_regular_file(items[i]->iconPath, ec))
      button->setImage(UIImage::imageWithContentsOfFile(items[i]->iconPath), UIControlStateNormal);
    else if (items[i]->iconPath == VNQANavMenuCheckedIcon)
      button->addSubview(checkMark());  // the bundle's check mark, drawn as text
    // The index counts entries, not rows: rows_[1], the first entry, reports 0.
    button->addTarget(nullptr, [this, i](UIControl&) {
      auto self = selfAs<VNQANavMenuView>();
      if (auto block = onItem) block(int64_t(i));
    }, UIControlEventTouchUpInside);
  }
}

std::shared_ptr<VNQANavMenuView> VNQANavMenuView::menuWithStore(std::shared_ptr<VNQANavMenuStore> store) {
  VEXO_DCHECK_MAIN_THREAD();
  auto menu = std::make_shared<VNQANavMenuView>(std::move(store));
  menu->addSubview(menu->panel_);  // only a shared view takes subviews
  // The menu owns the recognizer, so a strong capture would form a cycle and keep the menu alive.
  std::weak_ptr<VNQANavMenuView> weak = menu;
  menu->addGestureRecognizer(UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(
      nullptr, [weak](UIGestureRecognizer& r) {
        if (auto self = weak.lock()) self->handleCoverTap(r.locationInView(self.get()));
      }));
  return menu;
}

void VNQANavMenuView::layoutSubviews() {
  const CGRect b = bounds();
  const double top = safeAreaInsets().top + 44;
  // A header and three entries give a height of 4 * 44 = 176; in a 390-wide view the panel starts
  // at 390 - 200 - 8 = 182.
  panel_->setFrame(CGRectMake(b.size.width - kPanelWidth - 8, top, kPanelWidth, kRowHeight * double(rows_.size())));
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i]->setFrame(CGRectMake(0, kRowHeight * double(i), kPanelWidth, kRowHeight));
    // viewWithTag also tests the row itself, hence the second check. The y of 18 centres the
    // 8-point dot in a 44-point row.
    if (auto dot = rows_[i]->viewWithTag(1); dot && dot != rows_[i]) dot->setFrame(CGRectMake(kPanelWidth - kInset - 8, 18, 8, 8));
  }
}

void VNQANavMenuView::handleCoverTap(CGPoint point) {
  // The recognizer covers the whole menu, so touches on the panel are dropped here to keep them
  // from counting as cover taps.
  if (CGRectContainsPoint(panel_->frame(), point)) return;
  auto self = selfAs<VNQANavMenuView>();
  if (auto block = onCover) block();
}
