/*
 * Builds a bottom sheet with a toolbar over a wheel picker, and turns the selected rows into a
 * date. The setters just store their values and loadView() reads them, so title, mode, limits and
 * start value must be set before the view loads. The controller is the picker's data source and
 * delegate, so rows and titles follow from the mode and the minimum year. OK and Cancel both end
 * in finish(), which dismisses the sheet and then tells the pick delegate.
 */
#include "platform/core/widgets/QLRUIDateTimePickerViewController.h"

#include <algorithm>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIToolbar.h"

namespace {
constexpr double kSheetHeight = 260, kBarHeight = 44;

// Day 0 of the following month stands for the last day of this one: for February 2024 it is day 0
// of March, so 29. December relies on month 13 rolling over into the next year.
int64_t daysInMonth(int64_t year, int64_t month) {
  return VNJLDate::dateWithYear(year, month + 1, 0).day();
}
}  // namespace

void QLRUIDateTimePickerViewController::showFormRect(CGRect rect, const std::shared_ptr<UIView>&) {
  VEXO_DCHECK_MAIN_THREAD();
  rect_ = rect;
  auto presenter = vn_findCurrentShowingViewController();
  if (!presenter) return;
  // This style keeps the presenter's view in place, so it shows through the dimmed background
  // above the sheet.
  setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
  presenter->presentViewController(selfAs<UIViewController>(), true);
}

void QLRUIDateTimePickerViewController::loadView() {
  const CGRect screen = UIScreen::mainScreen().bounds();
  auto view = std::make_shared<UIView>(screen);
  view->setBackgroundColor(UIColor{0, 0, 0, 0.4});
  setView(view);
  auto sheet = std::make_shared<UIView>(CGRect{0, screen.size.height - kSheetHeight, screen.size.width, kSheetHeight});
  sheet->setBackgroundColor(UIColor::whiteColor());
  view->addSubview(sheet);

  // The controller owns its view, and through it the bar and the buttons, so a strong capture in
  // their handlers would keep it alive for good.
  std::weak_ptr<QLRUIDateTimePickerViewController> weak = weakAs<QLRUIDateTimePickerViewController>();
  auto bar = std::make_shared<UIToolbar>(CGRect{0, 0, screen.size.width, kBarHeight});
  auto cancelItem = UIBarButtonItem::initWithTitle(VNLocalizable::userLocalizedStringForKey("Cancel"),
                                                   UIBarButtonItemStyle::Plain, nullptr, [weak](UIBarButtonItem&) {
                                                     if (auto self = weak.lock()) self->cancel();
                                                   });
  auto flexible = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr, nullptr);
  auto okItem = UIBarButtonItem::initWithTitle(VNLocalizable::userLocalizedStringForKey("OK"), UIBarButtonItemStyle::Done,
                                               nullptr, [weak](UIBarButtonItem&) {
                                                 if (auto self = weak.lock()) self->done();
                                               });
  std::vector<std::shared_ptr<UIBarButtonItem>> items{cancelItem};
  // A flexible space on both sides keeps the title between the buttons; without a title a single
  // one pushes OK to the far edge.
  if (!title_.empty()) {
    auto label = std::make_shared<UILabel>(CGRect{0, 0, 160, kBarHeight});
    label->setText(title_);
    label->setTextAlignment(NSTextAlignmentCenter);
    items.push_back(flexible);
    items.push_back(UIBarButtonItem::initWithCustomView(label));
    items.push_back(UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr, nullptr));
  } else {
    items.push_back(flexible);
  }
  items.push_back(okItem);
  bar->setItems(items);
  sheet->addSubview(bar);

  picker_ = std::make_shared<UIPickerView>(CGRect{0, kBarHeight, screen.size.width, kSheetHeight - kBarHeight});
  picker_->setDataSource(std::static_pointer_cast<UIPickerViewDataSource>(selfAs<QLRUIDateTimePickerViewController>()));
  picker_->setDelegate(std::static_pointer_cast<UIPickerViewDelegate>(selfAs<QLRUIDateTimePickerViewController>()));
  sheet->addSubview(picker_);
  // The rows have to be loaded before any can be selected below.
  picker_->reloadAllComponents();
  if (dateMode()) {
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow; with limits in the wrong order the minimum wins. Rows count from 0: with a
    // minimum in 2020, 5 March 2023 selects rows 3, 2 and 4.
    const VNJLDate shown = std::clamp(date_, minimum_, std::max(minimum_, maximum_));
    picker_->selectRow(shown.year() - minimum_.year(), 0, false);
    picker_->selectRow(shown.month() - 1, 1, false);
    picker_->selectRow(shown.day() - 1, 2, false);
  } else if (mode_ == 3 && countDown_ > 0) {
    picker_->selectRow(int64_t(countDown_) / 3600 % 24, 0, false);
    picker_->selectRow(int64_t(countDown_) / 60 % 60, 1, false);
  } else {
    picker_->selectRow(date_.hour(), 0, false);
    picker_->selectRow(date_.minute(), 1, false);
  }
}

int64_t QLRUIDateTimePickerViewController::numberOfComponentsInPickerView(UIPickerView&) { return dateMode() ? 3 : 2; }

int64_t QLRUIDateTimePickerViewController::numberOfRowsInComponent(UIPickerView&, int64_t component) {
  if (!dateMode()) return component == 0 ? 24 : 60;
  // At least one year row, even when the maximum lies before the minimum. The day wheel has 31
  // rows for any month; selectedDate() corrects the day.
  if (component == 0) return std::max<int64_t>(1, maximum_.year() - minimum_.year() + 1);
  return component == 1 ? 12 : 31;
}

std::optional<std::string> QLRUIDateTimePickerViewController::titleForRow(UIPickerView&, int64_t row, int64_t component) {
  if (dateMode() && component == 0) return std::to_string(minimum_.year() + row);
  if (dateMode()) return std::to_string(row + 1);
  return (row < 10 ? "0" : "") + std::to_string(row);
}

// Loads the view if need be, so that asking before the sheet is shown gives the start value.
// Outside date mode the limits are not applied.
VNJLDate QLRUIDateTimePickerViewController::selectedDate() {
  if (!picker_) loadViewIfNeeded();
  const int64_t a = picker_->selectedRowInComponent(0), b = picker_->selectedRowInComponent(1);
  if (!dateMode()) return VNJLDate::dateWithHour(a, b, 0);
  const int64_t year = minimum_.year() + a, month = b + 1;
  // Day 31 with February 2023 becomes 28. The result is then brought within the limits: with a
  // minimum of 10 March, 5 March gives 10 March.
  const int64_t day = std::min(picker_->selectedRowInComponent(2) + 1, daysInMonth(year, month));
  return std::clamp(VNJLDate::dateWithYear(year, month, day), minimum_, std::max(minimum_, maximum_));
}

void QLRUIDateTimePickerViewController::done() { finish(true); }
void QLRUIDateTimePickerViewController::cancel() { finish(false); }

void QLRUIDateTimePickerViewController::finish(bool chosen) {
  // One controller gives one answer: a second tap while the sheet is going away is ignored.
  if (finished_) return;
  finished_ = true;
  const VNJLDate chosenDate = selectedDate();
  // The date and the delegate are copied into the completion, so it needs nothing from the
  // controller, and a delegate that has gone by then is skipped.
  std::weak_ptr<QLRUIDateTimePickerViewControllerDelegate> delegate = delegate_;
  dismissViewControllerAnimated(true, [delegate, chosen, chosenDate] {
    auto d = delegate.lock();
    if (!d) return;
    if (chosen) {
      d->didSelectDate(chosenDate);
    } else {
      d->didCancleSelect();
    }
  });
}
