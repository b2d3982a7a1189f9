/*
 * Drives the pickers through page calls and simulated touches, then checks both the native view
 * and the answers the page receives. The date and time tests reach their picker through
 * presented(), the column tests through the plugin's weak pickerView(). A test that holds the
 * sheet in a local pointer must reset it before it can expect the plugin's pointer to expire. Time
 * moves by advance(), which lets closing animations finish.
 */
#include <gtest/gtest.h>

#include "platform/core/widgets/QLRUIDateTimePickerViewController.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/VNJLDate.h"
#include "platform/device/Device.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/NativeUIFixture.h"
#include "plugins/core/ui/VNZPPickerView.h"
#include "plugins/core/ui/ZPNativeUI.h"

using json = nlohmann::json;

namespace {
class ZPNativeUIPickersTest : public NativeUIFixture {
 protected:
  // Null both when nothing is presented and when something else is, so ASSERT_TRUE on it checks
  // the type too.
  std::shared_ptr<QLRUIDateTimePickerViewController> shownPicker() const {
    return std::dynamic_pointer_cast<QLRUIDateTimePickerViewController>(presented());
  }
  // The first ten characters of "2020/05/09 00:00:00" are the date.
  static std::string ymd(const VNJLDate& d) { return d.formattedString().substr(0, 10); }
};
}  // namespace

// Gives the callback id and no options, so the range and the starting day come from pickDate's
// fallbacks.
TEST_F(ZPNativeUIPickersTest, DateDefaultsAndAnswer) {
  call("pickDate", json{"k", {"d"}});
  auto picker = shownPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(ymd(picker->minimumDate()), "1900/01/01");
  EXPECT_EQ(ymd(picker->maximumDate()), "9999/12/31");
  EXPECT_EQ(ymd(picker->date()), ymd(VNJLDate::date()));
  EXPECT_EQ(picker->pickerTitle(), "");
  EXPECT_EQ(picker->datePickerMode(), 1);
  ASSERT_TRUE(tap("OK"));
  // The picker starts at the current moment, yet the answer has midnight as its time: mode 1
  // answers with the day alone.
  EXPECT_EQ(answersTo("d"), std::vector<json>{json(ymd(VNJLDate::date()) + " 00:00:00")});
  EXPECT_FALSE(presented());
}

TEST_F(ZPNativeUIPickersTest, MonthsCountFromZeroInOptions) {
  // Months go in one lower than they come out: 0 is January, endMonth 1 gives 2030/02/10 and
  // setMonth 4 gives 2020/05/09. startDay is left out and falls back to 1.
  call("pickDate", json{"k", {"d", {{"title", "When"}, {"startYear", 2000}, {"startMonth", 0}, {"endYear", 2030},
                                    {"endMonth", 1}, {"endDay", 10}, {"setYear", 2020}, {"setMonth", 4}, {"setDay", 9}}}});
  auto picker = shownPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(ymd(picker->minimumDate()), "2000/01/01");
  EXPECT_EQ(ymd(picker->maximumDate()), "2030/02/10");
  EXPECT_EQ(ymd(picker->date()), "2020/05/09");
  EXPECT_EQ(picker->pickerTitle(), "When");
  ASSERT_TRUE(tap("OK"));
  EXPECT_EQ(answersTo("d"), std::vector<json>{json("2020/05/09 00:00:00")});
}

TEST_F(ZPNativeUIPickersTest, CancelAnswersMinusTwo) {
  call("pickDate", json{"k", {"d"}});
  ASSERT_TRUE(tap("Cancel"));
  auto got = answersTo("d");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["error"]["code"], -2);
  // Slot 0 not text: the pick is not recorded and never answered.
  call("pickDate", json{7, {"e"}});
  ASSERT_TRUE(tap("OK"));
  EXPECT_TRUE(answersTo("e").empty());
}

// First the 24-hour form with a preset, then the 12-hour form without one. 2 * 3600 + 30 * 60
// gives the 9000 seconds.
TEST_F(ZPNativeUIPickersTest, TimeModes) {
  call("pickTime", json{"k", {"t", {{"__hours", 2}, {"__minutes", 30}}}});
  auto picker = shownPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->datePickerMode(), 3);
  EXPECT_EQ(picker->countDownDuration(), 9000);
  ASSERT_TRUE(tap("OK"));
  auto got = answersTo("t");
  ASSERT_EQ(got.size(), 1u);
  // The day is not fixed by the options, so the first ten characters are cut off and the time is
  // compared with its leading space.
  EXPECT_EQ(got[0].get<std::string>().substr(10), " 02:30:00");

  call("pickTime", json{"k", {"u", {{"is24Hour", false}}}});
  ASSERT_TRUE(shownPicker());
  EXPECT_EQ(shownPicker()->datePickerMode(), 0);
  ASSERT_TRUE(tap("Cancel"));
  EXPECT_EQ(answersTo("u").size(), 1u);
}

// Closing the page dismisses the picker without counting as a cancel, so not even the -2 error is
// sent. The advance lets the dismissal finish.
TEST_F(ZPNativeUIPickersTest, ClosingThePageTakesThePickerDownUnanswered) {
  call("pickDate", json{"k", {"d"}});
  ASSERT_TRUE(presented());
  app()->closeFrame("p1");
  runUntilIdle();
  advance(0.35);
  EXPECT_FALSE(presented());
  EXPECT_TRUE(answersTo("d").empty());
}

namespace {
class ZPNativeUIColumnsTest : public NativeUIFixture {
 protected:
  std::shared_ptr<VNZPPickerView> sheet() const { return plugin()->pickerView(); }
  // Uses fixed callback ids, which the tests look up again with answersTo.
  void show(const json& data) { call("showPicker", json{data, "cancel", "ok", "change"}); }
  // Taps one row below the middle band of the column.
  void turnDown(int64_t component) {
    // The tap lands at the middle of the column: for column 1 of 2 that is (1 + 0.5) / 2, or 0.75
    // of the width. The point goes from picker to window to screen coordinates, because the
    // touchscreen works in the last.
    auto picker = sheet()->picker();
    auto b = picker->bounds();
    const double columns = double(picker->numberOfComponents());
    auto p = picker->convertPoint({b.size.width * (double(component) + 0.5) / columns, b.size.height / 2 + 44}, nullptr);
    p = picker->window()->convertToScreen(p);
    Device::current().touchscreen().tap({p.x, p.y});
    runUntilIdle();
  }
};
}  // namespace

TEST_F(ZPNativeUIColumnsTest, TwoColumnsStartAtRowZeroAndAnswerOnOK) {
  // Lists of two and three texts can be written as plain braces here. A lone pair of texts would
  // be read as an object with one key, which is why the one-column tests spell out json::array.
  show(json{{"range", {{"a", "b"}, {"x", "y", "z"}}}});
  auto s = sheet();
  ASSERT_TRUE(s && s->superview());
  EXPECT_EQ(s->picker()->numberOfComponents(), 2);
  EXPECT_EQ(s->picker()->selectedRowInComponent(1), 0);
  const double screenHeight = s->bounds().size.height;
  EXPECT_DOUBLE_EQ(s->pickerView()->frame().origin.y, screenHeight - s->pickerView()->frame().size.height);
  turnDown(1);
  turnDown(1);
  // Each change reports the rows of all columns, not just the one that moved: column 0 stays at 0
  // while column 1 goes to 1 and then 2.
  EXPECT_EQ(answersTo("change"), (std::vector<json>{json{0, 1}, json{0, 2}}));
  for (const auto& a : answers())
    if (a.callbackId == "change") {
      EXPECT_NE(a.resultJSON.find("\"keepCallback\":true"), std::string::npos) << a.resultJSON;
    }
  ASSERT_TRUE(tap("OK"));
  EXPECT_EQ(answersTo("ok"), std::vector<json>{json({0, 2})});
  EXPECT_FALSE(s->superview());
  // The local pointer is the last owner once the sheet has left the screen; only after its reset
  // can the plugin's weak pointer expire.
  s.reset();
  EXPECT_FALSE(sheet());
}

TEST_F(ZPNativeUIColumnsTest, DataEdgeCases) {
  // The second column is a text instead of a list, and the sheet then shows no columns at all. It
  // still opens and can be cancelled.
  show(json{{"range", {{"a", "b"}, "x"}}});
  EXPECT_EQ(sheet()->picker()->numberOfComponents(), 0);
  ASSERT_TRUE(tap("Cancel"));
  EXPECT_EQ(answersTo("cancel"), std::vector<json>{json(0)});
  // The streamed text is evaluated only when the assertion fails, that is when sheet() is not
  // null.
  ASSERT_FALSE(sheet()) << sheet()->superview() << sheet()->isAnimating();

  // Row 5 does not exist in a column of two. The wheel shows row 0, while OK without a turn
  // answers the 5 that was passed in.
  show(json{{"range", json::array({json::array({"a", "b"})})}, {"value", {5}}});
  EXPECT_EQ(sheet()->picker()->selectedRowInComponent(0), 0);
  ASSERT_TRUE(tap("OK"));
  EXPECT_EQ(answersTo("ok"), std::vector<json>{json({5})});
}

TEST_F(ZPNativeUIColumnsTest, ASecondShowWhileOnScreenIsDroppedAndUpdateKeepsTheSheet) {
  show(json{{"range", json::array({json::array({"a", "b"})})}});
  auto first = sheet();
  call("showPicker", json{{{"range", {{"q"}}}}, "c2", "o2", "h2"});
  EXPECT_EQ(sheet(), first);
  // The new data adds a column and has a value for the first one alone, and the same sheet object
  // takes it over.
  call("updatePicker", json{{{"range", {{"a", "b", "c"}, {"d"}}}, {"value", {2}}}});
  EXPECT_EQ(first->picker()->numberOfComponents(), 2);
  EXPECT_EQ(first->picker()->selectedRowInComponent(0), 2);
  // A tap on the dimmed backdrop cancels.
  Device::current().touchscreen().tap({10, 10});
  runUntilIdle();
  EXPECT_EQ(answersTo("cancel"), std::vector<json>{json(0)});
  // While it slides out a new show is dropped too.
  call("showPicker", json{{{"range", {{"q"}}}}, "c2", "o2", "h2"});
  // Lets the slide-out finish. The show sent during it must leave nothing behind: no sheet, and no
  // answer on "c2".
  advance(0.4);
  EXPECT_FALSE(first->superview());
  first.reset();
  EXPECT_FALSE(sheet());
  EXPECT_TRUE(answersTo("c2").empty());
}

TEST_F(ZPNativeUIColumnsTest, ClosingThePageSlidesTheSheetOutUnanswered) {
  show(json{{"range", json::array({json::array({"a", "b"})})}});
  // Holding the sheet keeps it alive after the page has gone, so its superview can still be
  // checked.
  auto s = sheet();
  app()->closeFrame("p1");
  runUntilIdle();
  advance(0.4);
  EXPECT_FALSE(s->superview());
  EXPECT_TRUE(answersTo("cancel").empty());
  EXPECT_TRUE(answersTo("ok").empty());
}
