// The accelerometer and proximity features through the app binary, fed by the host's
// sensor lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// Builds one host input line for a page call; args is the argument array, with the callback id in
// slot 0.
json call(const std::string& page, const std::string& feature, const std::string& action, const json& args) {
  return {{"page", page}, {"feature", feature}, {"action", action}, {"args", args}};
}
// Keeps the output order. A line without a "callback" field counts as having an empty id, so it
// matches no real one.
std::vector<json> answersTo(const std::vector<json>& lines, const std::string& callbackId) {
  std::vector<json> out;
  for (const auto& l : lines)
    if (l.value("callback", "") == callbackId) out.push_back(l);
  return out;
}
}  // namespace

// By 81 ms "a" has the samples of 40 and 80 ms. The second start moves the stream, so "b" gets the
// one at 120 ms, and after the stop a whole second adds nothing.
TEST(ZPSensorsHost, AccelerometerStreamsFedSamplesEvery40Milliseconds) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      {{"accelerometer", {{"hold", {0, 0, -1}}, {"samples", {{0.5, -0.25, 2}}}}}},
      call("main", "Accelerometer", "start", {"a"}), {{"advance", 0.081}},
      call("main", "Accelerometer", "start", {"b"}), {{"advance", 0.04}},
      call("main", "Accelerometer", "stop", json::array()), {{"advance", 1}},
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  auto a = answersTo(lines, "a"), b = answersTo(lines, "b");
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0]["status"], 1);
  EXPECT_EQ(a[0]["keepCallback"], true);
  EXPECT_NEAR(a[0]["message"]["x"].get<double>(), -4.905, 1e-9);
  EXPECT_NEAR(a[0]["message"]["y"].get<double>(), 2.4525, 1e-9);
  EXPECT_NEAR(a[0]["message"]["z"].get<double>(), -19.62, 1e-9);
  // With the fed samples used up the last one repeats; falling back to the "hold" value would give
  // 9.81 here.
  EXPECT_NEAR(a[1]["message"]["z"].get<double>(), -19.62, 1e-9);  // held still: the last sample again
  EXPECT_NEAR(a[1]["message"]["timestamp"].get<double>() - a[0]["message"]["timestamp"].get<double>(), 40, 0.01);
  // "b" was started at 81 ms, yet its first sample comes at 120 ms, 40 ms after the last one of
  // "a": redirecting the stream doesn't restart the sampling beat.
  EXPECT_NEAR(b[0]["message"]["timestamp"].get<double>() - a[1]["message"]["timestamp"].get<double>(), 40, 0.01);
}

// The main page's stream sees the change to far (-1) and ends when that page closes. The next
// change to near therefore reaches only the other page, as 0. Once the sensor is unsupported, a
// third page gets errors for both a reading and a start.
TEST(ZPSensorsHost, ProximityAnswersNearFarUnsupportedAndStopsWithItsPage) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      call("main", "Proximity", "getCurrentProximity", {"far"}),
      {{"proximity", {{"near", true}}}},
      call("main", "Proximity", "getCurrentProximity", {"near"}),
      call("main", "Proximity", "start", {"s"}),
      {{"proximity", {{"near", false}}}},
      call("other", "Proximity", "start", {"o"}),
      {{"close", "main"}},
      {{"proximity", {{"near", true}}}},
      {{"proximity", {{"supported", false}}}},
      call("third", "Proximity", "getCurrentProximity", {"none"}),
      call("third", "Proximity", "start", {"none2"}),
  });
  for (const auto& l : lines) EXPECT_FALSE(l.contains("error")) << l;
  // Returns all messages of one callback, so comparing with a one-element vector also proves that
  // no second answer came.
  auto message = [&](const std::string& id) {
    std::vector<json> out;
    for (const auto& l : answersTo(lines, id)) out.push_back(l["message"]);
    return out;
  };
  EXPECT_EQ(message("far"), std::vector<json>{json(-1)});
  EXPECT_EQ(message("near"), std::vector<json>{json(0)});
  EXPECT_EQ(message("s"), std::vector<json>{json(-1)});
  EXPECT_EQ(message("o"), std::vector<json>{json(0)});
  auto s = answersTo(lines, "s");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["keepCallback"], true);
  // A reading and a start fail alike, with one object holding the code and a text; only the text's
  // type is checked.
  for (const char* id : {"none", "none2"}) {
    auto m = message(id);
    ASSERT_EQ(m.size(), 1u) << id;
    EXPECT_EQ(m[0]["code"], -3);
    EXPECT_TRUE(m[0]["message"].is_string());
  }
}

// Covers a missing axis, an axis given as text, a number in place of an object, a number for a
// boolean, an empty object, and a good half joined to a bad one.
TEST(ZPSensorsHost, BadSensorLinesAreErrors) {
  TempDir sandbox;
  auto lines = runHostJSON(sandbox.path(), {
      {{"accelerometer", {{"hold", {0, 0}}}}},
      {{"accelerometer", {{"samples", {{0, 0, "1"}}}}}},
      {{"accelerometer", 1}},
      {{"proximity", {{"near", 1}}}},
      {{"proximity", json::object()}},
      // One bad half spoils the whole line: the phone is not moved either.
      {{"accelerometer", {{"hold", {1, 0, 0}}}}, {"proximity", {{"near", 1}}}},
      call("main", "Accelerometer", "start", {"a"}), {{"advance", 0.041}},
  });
  // Six errors and one sample: each bad line is answered by its own error and the host reads on,
  // while the start and the advance print no line of their own.
  ASSERT_EQ(lines.size(), 7u);
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(lines[i].contains("error")) << lines[i];
  EXPECT_EQ(lines[6].value("callback", ""), "a");
  EXPECT_NEAR(lines[6]["message"]["x"].get<double>(), 0, 1e-9);
  // The phone still lies flat at (0, 0, -1), as -1 * -9.81 = 9.81. Had the good half of the sixth
  // line been applied, x would be -9.81 and z 0.
  EXPECT_NEAR(lines[6]["message"]["z"].get<double>(), 9.81, 1e-9);
}
