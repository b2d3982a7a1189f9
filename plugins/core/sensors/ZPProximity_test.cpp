/*
 * Checks the proximity feature's single readings and its stream, with setNear() playing the part
 * of something at the screen. Pages call the feature, and seen() folds a callback's answers into
 * one text, so that status, value, order and keep flag are compared together. Where isMonitoring()
 * ends up false, the holds taken on the shared sensor have been given back.
 */
#include "plugins/core/sensors/ZPProximity.h"

#include <gtest/gtest.h>

#include "plugins/core/sensors/SensorsTestFixture.h"

namespace {
using nlohmann::json;

class ZPProximityTest : public SensorsTestFixture {
 protected:
  // Without an id the arguments are an empty array, which suits stop and the calls that must be
  // ignored.
  void proximity(const std::string& page, const std::string& action, const std::string& callbackId = "") {
    call(page, "Proximity", action, callbackId.empty() ? json::array() : json{callbackId});
  }
  // "status message keep" of each answer, as one text.
  std::string seen(const std::string& callbackId) {
    std::string out;
    for (const auto& r : answersTo(callbackId))
      out += (out.empty() ? "" : " | ") + std::to_string(r.status()) + " " + r.message().dump() +
             (r.keepCallback() ? " kept" : "");
    return out;
  }
  // The error text is asked of p1's own object, so the tests don't fix its wording. Status 2
  // without "kept" means a single, final error answer.
  std::string noSensor() {
    auto plugin = std::dynamic_pointer_cast<ZPProximity>(app()->pluginFor(app()->frameWithId("p1"), "Proximity"));
    return "2 " + json{{"code", -3}, {"message", plugin->errorMsgWithCode(-3)}}.dump();
  }
  ProximitySensor& sensor = ProximitySensor::current();
};
}  // namespace

TEST_F(ZPProximityTest, CurrentProximityIsMinusOneFarAndZeroNear) {
  proximity("p1", "getCurrentProximity", "far");
  sensor.setNear(true);
  proximity("p1", "getCurrentProximity", "near");
  EXPECT_EQ(seen("far"), "1 -1");
  EXPECT_EQ(seen("near"), "1 0");
  // A reading ends the hold it began, so nothing stays switched on.
  EXPECT_FALSE(sensor.isMonitoring());
}

TEST_F(ZPProximityTest, APhoneWithoutTheSensorAnswersMinusThree) {
  sensor.setSupported(false);
  proximity("p1", "getCurrentProximity", "g");
  proximity("p1", "start", "s");
  // The failed start registered no observer, so this change must add no second answer to "s".
  sensor.setNear(true);
  EXPECT_EQ(seen("g"), noSensor());
  EXPECT_EQ(seen("s"), noSensor());
  auto plugin = std::dynamic_pointer_cast<ZPProximity>(app()->pluginFor(app()->frameWithId("p1"), "Proximity"));
  EXPECT_FALSE(plugin->started());
  EXPECT_FALSE(plugin->callBackID());
}

TEST_F(ZPProximityTest, StartStreamsEachChangeKept) {
  proximity("p1", "start", "s");
  // Starting sends no first value; the page hears only of later changes.
  EXPECT_EQ(answerCount(), 0u);
  sensor.setNear(true);
  sensor.setNear(true);  // no change, no answer
  sensor.setNear(false);
  EXPECT_EQ(seen("s"), "1 0 kept | 1 -1 kept");
}

TEST_F(ZPProximityTest, ASecondStartKeepsOneObserverAndMovesTheStream) {
  proximity("p1", "start", "a");
  proximity("p1", "start", "b");
  sensor.setNear(true);
  EXPECT_EQ(seen("a"), "");
  EXPECT_EQ(seen("b"), "1 0 kept");
  proximity("p1", "stop");
  EXPECT_FALSE(sensor.isMonitoring());  // one hold, let go once
}

TEST_F(ZPProximityTest, StopEndsTheStreamWithoutAnAnswer) {
  proximity("p1", "start", "s");
  proximity("p1", "stop");
  // The second stop finds started_ false and returns, so the hold isn't released twice.
  proximity("p1", "stop");
  sensor.setNear(true);
  EXPECT_EQ(answerCount(), 0u);
  EXPECT_FALSE(sensor.isMonitoring());
  proximity("p1", "start", "again");
  // The state is still near from the change made while stopped, so this counts as a change and
  // gives -1.
  sensor.setNear(false);
  EXPECT_EQ(seen("again"), "1 -1 kept");
}

TEST_F(ZPProximityTest, ACurrentReadingLeavesARunningStreamOn) {
  proximity("p1", "start", "s");
  proximity("p2", "start", "t");
  // This reading takes and drops its own hold while both streams keep theirs, so monitoring must
  // survive it.
  proximity("p1", "getCurrentProximity", "g");
  sensor.setNear(true);
  EXPECT_EQ(seen("g"), "1 -1");
  EXPECT_EQ(seen("s"), "1 0 kept");
  EXPECT_EQ(seen("t"), "1 0 kept");
}

TEST_F(ZPProximityTest, OnlyItsOwnPageClosingStopsIt) {
  proximity("p1", "start", "s");
  proximity("p2", "start", "t");
  app()->closeFrame("p2");
  sensor.setNear(true);
  EXPECT_EQ(seen("s"), "1 0 kept");
  EXPECT_EQ(seen("t"), "");
  app()->closeFrame("p1");
  sensor.setNear(false);
  // The one answer is the earlier one to "s"; after both pages closed, nothing is added.
  EXPECT_EQ(answerCount(), 1u);
  EXPECT_FALSE(sensor.isMonitoring());
}

TEST_F(ZPProximityTest, FrameCloseHookStopsTheStreamOfItsPage) {
  proximity("p1", "start", "s");
  // The hook is called directly because the destructor stops the stream too. Holding the object
  // here keeps it alive, so its cleared state can be read afterwards.
  auto frame = app()->frameWithId("p1");
  auto plugin = std::dynamic_pointer_cast<ZPProximity>(app()->pluginFor(frame, "Proximity"));
  plugin->onAppFrameWillClose(frame);
  EXPECT_FALSE(plugin->started());
  EXPECT_FALSE(plugin->callBackID());
  EXPECT_FALSE(sensor.isMonitoring());
}

TEST_F(ZPProximityTest, CallsWithoutACallbackIdAreIgnored) {
  proximity("p1", "getCurrentProximity");
  proximity("p1", "start");
  EXPECT_EQ(answerCount(), 0u);
  EXPECT_FALSE(sensor.isMonitoring());
}
