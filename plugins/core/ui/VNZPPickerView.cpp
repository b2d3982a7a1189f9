/*
 * Shows a sheet of wheels, keeps the chosen row of each column and hands the rows to blocks.
 * Incoming data passes through configPickerData, which stores it, builds the views the first time
 * and then reloads the wheels. The wheels read their columns back through the data source methods
 * and report turns to didSelectRow, which updates the same value array that OK later delivers.
 * _show and _hide slide the sheet and share one flag, so that one slide does not start during
 * another. The window's hold on the view keeps it alive while it is shown.
 */
#include "plugins/core/ui/VNZPPickerView.h"

#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/device/Device.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

using nlohmann::json;

namespace {
constexpr double kSheetHeight = 260, kBarHeight = 44;
constexpr int64_t kSystem11 = 6, kSystem13 = 8;  // version ordinals
}  // namespace

std::shared_ptr<UIView> VNZPPickerView::pickerView() {
  if (!pickerView_) {
    // Placed with its top at the screen's bottom edge, so it starts out of sight and _show has
    // only to move it up. The height is fixed at first use: 260, plus the key window's bottom
    // inset from ordinal 6 on, so an inset of 34 gives 294.
    const CGRect screen = UIScreen::mainScreen().bounds();
    double height = kSheetHeight;
    if (JLDeviceOSInfo::systemVersion() >= kSystem11)
      if (auto window = UIApplication::sharedApplication()->keyWindow()) height += window->safeAreaInsets().bottom;
    pickerView_ = std::make_shared<UIView>(CGRect{0, screen.size.height, screen.size.width, height});
    pickerView_->setBackgroundColor(UIColor{0, 0, 0, 0});
  }
  return pickerView_;
}

std::shared_ptr<UIPickerView> VNZPPickerView::picker() {
  if (!picker_) {
    // Fills the sheet below the bar: a sheet of 260 leaves 216 for the wheels. The sheet's height
    // is needed here, so pickerView() makes the sheet first. The colour is chosen once, from the
    // style in force at that moment.
    const CGRect screen = UIScreen::mainScreen().bounds();
    picker_ = std::make_shared<UIPickerView>(
        CGRect{0, kBarHeight, screen.size.width, pickerView()->frame().size.height - kBarHeight});
    picker_->setDataSource(std::static_pointer_cast<UIPickerViewDataSource>(selfAs<VNZPPickerView>()));
    picker_->setDelegate(std::static_pointer_cast<UIPickerViewDelegate>(selfAs<VNZPPickerView>()));
    const bool dark = JLDeviceOSInfo::systemVersion() >= kSystem13 && Device::current().profile().userInterfaceStyle == 2;
    picker_->setBackgroundColor(dark ? UIColor{0, 0, 0, 0.9} : UIColor{1, 1, 1, 0.95});
  }
  return picker_;
}

void VNZPPickerView::showWithData(const json& data) {
  VEXO_DCHECK_MAIN_THREAD();
  configPickerData(data);
  _show();
}

void VNZPPickerView::updateData(const json& data) { configPickerData(data); }

void VNZPPickerView::configPickerData(const json& data) {
  VEXO_DCHECK_MAIN_THREAD();
  const auto& range = data.is_object() && data.contains("range") ? data["range"] : json();
  // A missing or non-array range keeps the columns already there, so an update may carry values
  // alone. One column that is not an array empties the whole range: [["a","b"],5] becomes [],
  // since the data source takes the size of each column as its row count.
  if (range.is_array()) {
    dataRange_ = range;
    for (const auto& column : range)
      if (!column.is_array()) dataRange_ = json::array();
  }
  const auto& value = data.is_object() && data.contains("value") ? data["value"] : json();
  if (value.is_array()) dataValue_ = value;
  // An existing picker_ stands for the views having been built, which keeps a second bar and tap
  // recognizer from being added on updates. For the same reason picker() must not be called before
  // the first data arrives.
  if (!picker_) configPickerView();
  refreshPicker();
}

void VNZPPickerView::refreshPicker() {
  auto p = picker();
  // Reloaded before selecting, so that the rows are chosen against the new columns.
  p->reloadAllComponents();
  json padded = dataValue_;
  for (size_t c = 0; c < dataRange_.size(); ++c) {
    // Columns without a value start at row 0: three columns with the value [2] become [2,0,0]. The
    // padded array is stored back, so OK answers with an entry for each column even if no wheel
    // was turned.
    if (padded.size() <= c) padded.insert(padded.begin() + c, 0);
    const int64_t rows = int64_t(dataRange_[c].size());
    const auto& v = padded[c];
    const int64_t row = v.is_number() ? v.get<int64_t>() : 0;
    p->selectRow(row >= 0 && row < rows ? row : 0, int64_t(c), false);
  }
  dataValue_ = padded;
}

void VNZPPickerView::configPickerView() {
  const CGRect screen = UIScreen::mainScreen().bounds();
  setFrame(screen);
  setBackgroundColor(UIColor{0, 0, 0, 0.4});
  // The handlers below belong to objects this view holds; a strong reference in them would keep
  // the view alive through itself.
  std::weak_ptr<VNZPPickerView> weak = weakAs<VNZPPickerView>();
  auto tap = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer&) {
    if (auto self = weak.lock()) self->_cancel();
  });
  // As delegate, this view turns away touches on the sheet; without it a tap on a wheel would
  // cancel the picker.
  tap->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(selfAs<VNZPPickerView>()));
  addGestureRecognizer(tap);

  auto bar = std::make_shared<UIToolbar>(CGRect{0, 0, screen.size.width, kBarHeight});
  auto fixed = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, nullptr, nullptr);
  fixed->setWidth(20);
  auto cancel = UIBarButtonItem::initWithTitle(VNLocalizable::userLocalizedStringForKey("Cancel"),
                                               UIBarButtonItemStyle::Plain, nullptr, [weak](UIBarButtonItem&) {
                                                 if (auto self = weak.lock()) self->_cancel();
                                               });
  auto flexible = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr, nullptr);
  auto ok = UIBarButtonItem::initWithTitle(VNLocalizable::userLocalizedStringForKey("OK"), UIBarButtonItemStyle::Plain,
                                           nullptr, [weak](UIBarButtonItem&) {
                                             if (auto self = weak.lock()) self->_done();
                                           });
  // The 20-point spacer serves at both ends, and the flexible one between the buttons pushes OK to
  // the far side.
  bar->setItems({fixed, cancel, flexible, ok, fixed});
  pickerView()->addSubview(bar);
  pickerView()->addSubview(picker());
  addSubview(pickerView());
}

int64_t VNZPPickerView::numberOfComponentsInPickerView(UIPickerView&) { return int64_t(dataRange_.size()); }

int64_t VNZPPickerView::numberOfRowsInComponent(UIPickerView&, int64_t component) {
  if (component < 0 || size_t(component) >= dataRange_.size()) return 0;
  return int64_t(dataRange_[component].size());
}

std::optional<std::string> VNZPPickerView::titleForRow(UIPickerView&, int64_t row, int64_t component) {
  if (component < 0 || size_t(component) >= dataRange_.size()) return std::string();
  const auto& column = dataRange_[component];
  if (row < 0 || size_t(row) >= column.size()) return std::string();
  const auto& v = column[row];
  // A column may hold values other than text; they are shown as JSON, so 5 reads "5" and true
  // reads "true".
  return v.is_string() ? v.get<std::string>() : v.dump();
}

std::optional<Done> VNZPPickerView::didSelectRow(UIPickerView&, int64_t row, int64_t component) {
  // Columns skipped so far are filled with 0: with the values [1], turning column 2 to row 3 gives
  // [1,0,3]. The change block gets the whole array, as a copy, so new data set from inside the
  // block does not alter what it is reading.
  json values = dataValue_;
  while (values.size() <= size_t(component)) values.push_back(0);
  values[component] = row;
  dataValue_ = values;
  if (changeBlock_) changeBlock_(json(dataValue_));
  return Done{};
}

std::optional<bool> VNZPPickerView::gestureRecognizer(UIGestureRecognizer&, UITouch& touch) {
  auto v = touch.view();
  // False makes the recognizer ignore the touch. A touch without a view counts as one on the
  // backdrop.
  return !(v && pickerView_ && (v.get() == pickerView_.get() || v->isDescendantOfView(pickerView_.get())));
}

void VNZPPickerView::_show() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  // Without a key window nothing takes hold of the view, so it is not shown and no block is
  // called.
  if (!window) return;
  if (auto r = UIResponder::currentFirstResponder()) r->resignFirstResponder();
  window->addSubview(selfAs<UIView>());
  if (isAnimating_) return;
  isAnimating_ = true;
  setHidden(false);
  const double screenHeight = UIScreen::mainScreen().bounds().size.height;
  auto sheet = pickerView();
  std::weak_ptr<VNZPPickerView> weak = weakAs<VNZPPickerView>();
  UIView::animateWithDuration(kAnimationDuration, [weak, sheet, screenHeight] {
    auto self = weak.lock();
    if (!self) return;
    auto f = sheet->frame();
    // Up by its own height: on a screen 800 high, a sheet of 260 comes to rest at y = 540. Alpha
    // is set back to 1 because _hide leaves it at 0.
    f.origin.y = screenHeight - f.size.height;
    sheet->setFrame(f);
    self->setAlpha(1);
  }, [weak](bool) {
    if (auto self = weak.lock()) self->isAnimating_ = false;
  });
}

void VNZPPickerView::_hide() {
  if (isAnimating_) return;
  isAnimating_ = true;
  const double screenHeight = UIScreen::mainScreen().bounds().size.height;
  auto sheet = pickerView();
  // Held until it has slid out, then it leaves the window.
  auto self = selfAs<VNZPPickerView>();
  UIView::animateWithDuration(kAnimationDuration, [self, sheet, screenHeight] {
    auto f = sheet->frame();
    f.origin.y = screenHeight;
    sheet->setFrame(f);
    self->setAlpha(0);
  }, [self](bool) {
    self->setHidden(true);
    self->isAnimating_ = false;
    self->removeFromSuperview();
  });
}

void VNZPPickerView::_cancel() {
  // The slide is started first and the block runs at once, so the page hears of the cancel while
  // the sheet is still moving.
  _hide();
  if (cancelBlock_) cancelBlock_();
}

void VNZPPickerView::_done() {
  _hide();
  // The block gets a copy of the row numbers, one per column, and not the titles.
  if (confirmBlock_) confirmBlock_(json(dataValue_));
}
