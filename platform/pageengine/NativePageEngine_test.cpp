// Instances by id; messages arrive on a later turn, module calls at once.
#include "platform/pageengine/NativePageEngine.h"

#include <gtest/gtest.h>

#include "platform/testing/MainQueueFixture.h"

using json = nlohmann::json;

namespace {
class NativePageEngineTest : public MainQueueFixture {
 protected:
  void TearDown() override {
    NativePageEngine::shared().TEST_reset();
    MainQueueFixture::TearDown();
  }
  NativePageEngine& engine = NativePageEngine::shared();
};

TEST_F(NativePageEngineTest, MessagesArriveOnALaterTurnAndNotAfterTheInstanceIsGone) {
  auto a = engine.createInstance();
  auto b = engine.createInstance();
  EXPECT_EQ(a->instanceId(), "1");
  EXPECT_EQ(b->instanceId(), "2");
  std::vector<std::string> got;
  a->setMessageHandler([&](const json& m, const std::string& origin) { got.push_back(m.dump() + " from " + origin); });
  EXPECT_TRUE(engine.fireMessage("1", {{"k", 1}}, "w1"));
  EXPECT_FALSE(engine.fireMessage("9", 1, "w1"));
  EXPECT_TRUE(got.empty());
  runUntilIdle();
  EXPECT_EQ(got, std::vector<std::string>{R"({"k":1} from w1)"});
  EXPECT_TRUE(engine.fireMessage("1", "late", "w1"));
  a.reset();
  engine.destroyInstance("1");
  runUntilIdle();
  EXPECT_EQ(got.size(), 1u);
  EXPECT_FALSE(engine.instance("1"));
}

TEST_F(NativePageEngineTest, ModuleCallsAnswerAtOnce) {
  auto a = engine.createInstance();
  EXPECT_FALSE(engine.callNativeModuleSync({{"data", 1}}, a->instanceId()));  // no handler yet
  a->setModuleCallHandler([](const json& payload) -> std::optional<json> { return payload["data"]; });
  EXPECT_EQ(engine.callNativeModuleSync({{"data", 3.5}}, a->instanceId()), json(3.5));
  EXPECT_FALSE(engine.callNativeModuleSync({{"data", 1}}, "nobody"));
}
}  // namespace
