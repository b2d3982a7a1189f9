// The native UI feature through the app binary: page calls, then the user's taps and typing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// Builds one input line for the host: an asynchronous call from the page "main", whose answers
// come back as lines carrying a callback id. The dialog calls below leave slot 0 of args null and
// pass their parameters in slot 1.
json call(const std::string& action, const json& args) {
  return {{"page", "main"}, {"feature", "NativeUI"}, {"action", action}, {"sync", false}, {"args", args}};
}
// The messages the page received for `callbackId`.
std::vector<json> answersTo(const std::vector<json>& lines, const std::string& callbackId) {
  // Keeps the order of arrival and is empty when nothing was answered, so comparing it with a
  // one-element vector also proves that no second answer came.
  std::vector<json> out;
  for (const auto& l : lines)
    if (l.value("callback", "") == callbackId) out.push_back(l["message"]);
  return out;
}
}  // namespace

TEST(ZPNativeUIHost, DialogsAnswerTheUsersTaps) {
  TempDir sandbox;
  const json advance = {{"advance", 0.5}};
  auto lines = runHostJSON(sandbox.path(), {
      call("alert", json{nullptr, {"Saved", "a"}}), advance, {{"tap", {{"title", "OK"}}}}, advance,
      call("confirm", json{nullptr, {"Sure?", "c", {{"verticalAlign", "bottom"}, {"buttons", {"Yes", "No"}}}}}), advance,
      {{"tap", {{"title", "No"}}}}, advance,
      call("prompt", json{nullptr, {"Name?", "p", "Who", "your name"}}), advance,
      {{"tap", {{"title", "your name"}}}}, {{"type", "Ann"}}, {{"tap", {{"title", "OK"}}}}, advance,
      call("actionSheet", json{nullptr, {{{"title", "Pick"}, {"cancel", ""}, {"buttons", {{{"title", "Share"}}}}}, "s", "o"}}),
      advance, {{"tap", {{"title", "Share"}}}}, advance,
      call("actionSheet", json{nullptr, {{{"buttons", {{{"title", "Share"}}}}}, "t", "o2"}}), advance,
      call("_NativeObj_close", json{"o2"}), advance, call("_NativeObj_close", json{"o2"}), advance,
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  EXPECT_EQ(answersTo(lines, "a"), std::vector<json>{json({{"index", 0}})});
  // "No" is the second button, hence 1. A confirm answers with the bare number, where an alert
  // wraps it in an object.
  EXPECT_EQ(answersTo(lines, "c"), std::vector<json>{json(1)});
  EXPECT_EQ(answersTo(lines, "p"), std::vector<json>{json({{"message", "Ann"}, {"index", 0}})});
  // Position 0 belongs to cancel, so the first listed button answers 1.
  EXPECT_EQ(answersTo(lines, "s"), std::vector<json>{json(1)});
  // Closing from the page answers -1. The second close of "o2" finds nothing left to answer, so
  // one message remains.
  EXPECT_EQ(answersTo(lines, "t"), std::vector<json>{json(-1)});
}

TEST(ZPNativeUIHost, PickersAnswerTheUsersTaps) {
  TempDir sandbox;
  const json advance = {{"advance", 0.5}};
  const std::string shot = sandbox.file("picker.png");
  // The range is built with explicit json::array calls because nested braces around two strings
  // would turn into an object {"a": "b"} instead of one column with two rows.
  auto lines = runHostJSON(sandbox.path(), {
      call("pickDate", json{"k", {"d", {{"setYear", 2021}, {"setMonth", 2}, {"setDay", 14}}}}), advance,
      {{"tap", {{"title", "OK"}}}}, advance,
      call("pickTime", json{"k", {"t"}}), advance, {{"tap", {{"title", "Cancel"}}}}, advance,
      call("showPicker", json{{{"range", json::array({json::array({"a", "b"})})}}, "c", "o", "h"}), advance,
      {{"snapshot", shot}}, {{"tap", {{"title", "OK"}}}}, advance,
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  // Months count from zero in the options, so setMonth 2 comes back as 03; the time part of a
  // picked date is midnight.
  EXPECT_EQ(answersTo(lines, "d"), std::vector<json>{json("2021/03/14 00:00:00")});
  auto cancelled = answersTo(lines, "t");
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0]["code"], -2);
  // The answer holds one row index per column: a single column left on its first row gives [0].
  EXPECT_EQ(answersTo(lines, "o"), std::vector<json>{json::array({0})});
  bool snapped = false;
  for (const auto& l : lines) snapped = snapped || (l.contains("snapshot") && l.value("width", 0) > 0);
  EXPECT_TRUE(snapped);
}
