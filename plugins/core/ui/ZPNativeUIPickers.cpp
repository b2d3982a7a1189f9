/*
 * Opens the date, time and column pickers for a page and carries the user's choice back to the
 * page's callbacks. pickDate and pickTime prepare a picker and hand it to presentDatePicker, which
 * files the callback id in m_pDatePickDic and shows the picker; didSelectDate or didCancleSelect
 * later takes the id out again and answers. The column picker keeps no such record: its callback
 * ids live in the blocks given to the sheet, and pickerView_ tells whether a sheet is still up.
 */
#include "plugins/core/ui/ZPNativeUI.h"

#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/widgets/QLRUIDateTimePickerViewController.h"
#include "platform/core/base/VNJLDate.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/VNZPPickerView.h"
#include "plugins/core/ui/ZPNativeUIParams.h"

using namespace native_ui;

// ---- date and time ------------------------------------------------------------------------

CGRect ZPNativeUI::pickRect(const json& options) {
  // Falls back to a 1 by 1 rectangle at the middle of the key window. The popover's keys replace
  // these values one by one, so a popover with just "left" and "top" keeps the size of 1 by 1.
  CGRect rect{0, 0, 1, 1};
  if (auto window = UIApplication::sharedApplication()->keyWindow()) {
    auto b = window->bounds();
    rect.origin = {CGRectGetMidX(b), CGRectGetMidY(b)};
  }
  const auto& popover = Helper::member(options, kPopover);
  if (!popover.is_object()) return rect;
  auto number = [&](const char* key, double& into) {
    const auto& v = Helper::member(popover, key);
    if (Helper::isNumber(v)) into = double(Helper::getIntValue(v, 0));
  };
  number(kLeft, rect.origin.x);
  number(kTop, rect.origin.y);
  number(g_qlr_string_width, rect.size.width);
  number(g_qlr_string_height, rect.size.height);
  return rect;
}

// Without a text in slot 0 there is no request: the picker still opens, but nothing is filed and
// its result is never answered.
std::optional<std::pair<std::string, std::string>> ZPNativeUI::pickRequest(const ZPMethod& command) const {
  const auto& key = command.getArgumentAtIndex(0);
  const std::string cb = Helper::getStringValue(Helper::at(command.getArgumentAtIndex(1), 0), "");
  if (!key.is_string()) return std::nullopt;
  return std::make_pair(key.get<std::string>(), cb);
}

void ZPNativeUI::presentDatePicker(const std::shared_ptr<QLRUIDateTimePickerViewController>& picker, const ZPMethod& command,
                            const json& options) {
  if (auto request = pickRequest(command)) {
    if (!m_pDatePickDic) m_pDatePickDic.emplace();
    (*m_pDatePickDic)[request->first] = request->second;
  }
  // The delegate is this plugin object, so the picker's result comes back through didSelectDate or
  // didCancleSelect.
  picker->setPickDelegate(std::static_pointer_cast<QLRUIDateTimePickerViewControllerDelegate>(selfAs<ZPNativeUI>()));
  if (auto title = textIn(options, "title")) picker->setPickerTitle(*title);
  picker->showFormRect(pickRect(options), UIApplication::sharedApplication()->keyWindow());
  remember(picker);
}

void ZPNativeUI::pickDate(const ZPMethod& command) {
  const auto& options = Helper::at(command.getArgumentAtIndex(1), 1);
  auto number = [&](const char* key, int64_t fallback) {
    const auto& v = Helper::member(options, key);
    return Helper::isNumber(v) ? Helper::getIntValue(v, fallback) : fallback;
  };
  // The page counts months from 0.
  const int64_t startYear = number("startYear", 1900), startMonth = number("startMonth", 0) + 1;
  // With nothing given the range runs from 1900/01/01 to 9999/12/31; the fallback endMonth of 11
  // becomes 12.
  const int64_t startDay = number("startDay", 1);
  const int64_t endYear = number("endYear", 9999), endMonth = number("endMonth", 11) + 1, endDay = number("endDay", 31);
  // The month falls back to -1 so that it comes to 0 after the + 1. Three absent fields are then
  // all 0, which means no preset and starts the picker at today; setYear 2020, setMonth 4, setDay
  // 9 start it at 2020/05/09.
  const int64_t setYear = number("setYear", 0), setMonth = number("setMonth", -1) + 1, setDay = number("setDay", 0);
  auto picker = std::make_shared<QLRUIDateTimePickerViewController>();
  picker->setMinimumDate(VNJLDate::dateWithYear(startYear, startMonth, startDay));
  picker->setMaximumDate(VNJLDate::dateWithYear(endYear, endMonth, endDay));
  const bool preset = setYear != 0 || setMonth != 0 || setDay != 0;
  picker->setDate(preset ? VNJLDate::dateWithYear(setYear, setMonth, setDay) : VNJLDate::date());
  picker->setDatePickerMode(1);
  presentDatePicker(picker, command, options.is_object() ? options : json::object());
}

void ZPNativeUI::pickTime(const ZPMethod& command) {
  const auto& options = Helper::at(command.getArgumentAtIndex(1), 1);
  // A missing value, or one that isNumber turns down, means the 24-hour form. A JSON false does
  // get through and selects mode 0.
  const bool is24Hour = Helper::isNumber(Helper::member(options, "is24Hour"))
                            ? Helper::getBoolValue(Helper::member(options, "is24Hour"), true)
                            : true;
  const auto& hours = Helper::member(options, "__hours");
  const auto& minutes = Helper::member(options, "__minutes");
  std::optional<VNJLDate> preset;
  // Both parts are needed: an hour without minutes is ignored and the picker starts at the current
  // time.
  if (Helper::isNumber(hours) && Helper::isNumber(minutes))
    preset = VNJLDate::dateWithHour(Helper::getIntValue(hours, 0), Helper::getIntValue(minutes, 0), 0);
  auto picker = std::make_shared<QLRUIDateTimePickerViewController>();
  if (is24Hour) {
    picker->setDatePickerMode(3);
    if (preset) {
      // The duration is in seconds: 2 hours and 30 minutes give 7200 + 1800 = 9000.
      picker->setCountDownDuration(double(Helper::getIntValue(hours, 0) * 3600 + Helper::getIntValue(minutes, 0) * 60));
      picker->setDate(*preset);
    }
  } else {
    picker->setDatePickerMode(0);
    if (preset) picker->setDate(*preset);
  }
  if (!preset) picker->setDate(VNJLDate::date());
  presentDatePicker(picker, command, options.is_object() ? options : json::object());
}

void ZPNativeUI::didSelectDate(const VNJLDate& date) {
  VEXO_DCHECK_MAIN_THREAD();
  if (!m_pDatePickDic || m_pDatePickDic->empty()) return;
  // The id is copied and the record dropped before the answer goes out. The copy is needed because
  // the reset destroys the stored string, and a later report finds no record, so a pick is
  // answered at most once.
  const std::string cb = m_pDatePickDic->begin()->second;
  m_pDatePickDic.reset();
  if (!cb.empty()) toSucessCallback(cb, json(date.formattedString()));
}

// The counterpart of didSelectDate: it uses up the same record but answers through the error path,
// with code -2.
void ZPNativeUI::didCancleSelect() {
  if (!m_pDatePickDic || m_pDatePickDic->empty()) return;
  const std::string cb = m_pDatePickDic->begin()->second;
  m_pDatePickDic.reset();
  if (!cb.empty()) toErrorCallback(cb, -2);
}

// ---- column picker ------------------------------------------------------------------------

void ZPNativeUI::showPicker(const ZPMethod& command) {
  // One sheet at a time. While one has a superview, which includes the time it slides out, a new
  // call is dropped and none of its callbacks is answered.
  if (auto shown = pickerView_.lock(); shown && shown->superview()) return;
  const std::string cancelId = Helper::getStringValue(command.getArgumentAtIndex(1), "");
  const std::string okId = Helper::getStringValue(command.getArgumentAtIndex(2), "");
  const std::string changeId = Helper::getStringValue(command.getArgumentAtIndex(3), "");
  auto sheet = std::make_shared<VNZPPickerView>();
  // The blocks hold the plugin weakly, so an open sheet does not keep it alive, and a block that
  // runs after the plugin has gone does nothing.
  std::weak_ptr<ZPNativeUI> weak = weakAs<ZPNativeUI>();
  sheet->setCancelBlock([weak, cancelId] {
    auto self = weak.lock();
    if (self && !cancelId.empty()) self->toSucessCallback(cancelId, int64_t(0));
  });
  sheet->setConfirmBlock([weak, okId](const json& values) {
    auto self = weak.lock();
    if (self && !okId.empty()) self->toSucessCallback(okId, values);
  });
  // The last argument keeps the callback registered, since the columns can change many times
  // before the sheet closes. Cancel and confirm answer without it.
  sheet->setChangeBlock([weak, changeId](const json& values) {
    auto self = weak.lock();
    if (self && !changeId.empty()) self->toSucessCallback(changeId, values, true);
  });
  sheet->showWithData(command.getArgumentAtIndex(0));
  // A weak reference: once this method returns, the view tree owns the sheet, and pickerView_
  // expires after the sheet has left it.
  pickerView_ = sheet;
}

void ZPNativeUI::updatePicker(const ZPMethod& command) {
  // Replaces the data alone. The blocks set by showPicker stay, so answers still go to the ids
  // given there.
  if (auto sheet = pickerView_.lock(); sheet && sheet->superview()) sheet->updateData(command.getArgumentAtIndex(0));
}
