/*
 * Drives the login feature with page calls against three fake providers that append what they
 * receive to one shared log, so a test can compare the log with the answers the page got. The
 * fixture registers the fakes, writes a bundle whose "extends" map mixes them with unusable
 * entries, and then starts the engine on it. Providers exist only after getServices, which the
 * first test pins down and the others rely on. Where only later calls matter, a test empties the
 * log and the answers after getServices.
 */
#include "plugins/providers/ZPOauthManager.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "plugins/providers/ProviderRegistration.h"
#include "plugins/providers/ZPOauth.h"

using nlohmann::json;

namespace {
// A function-local static gives all the fake classes one log. It outlives a test, so SetUp empties
// it.
std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

// Providers that record what the manager forwards to them.
template <const char* Id, bool HasCheckBox>
class FakeOauth : public ZPOauth {
 public:
  FakeOauth() {
    setIdentify(Id);
    // The note comes back to the page as the "description" of getServices.
    setNote(std::string("note of ") + Id);
  }
  void initalize() override {
    ZPOauth::initalize();
    calls().push_back(std::string("initalize ") + Id);
  }
  void login(const std::string& cb, const std::optional<json>& params) override {
    // Logs "none" when there are no options, so a test can tell a passed dictionary from a slot
    // the manager dropped.
    calls().push_back(std::string("login ") + Id + " " + cb + " " + (params ? params->dump() : "none"));
  }
  bool authorize(const std::string& cb, const std::optional<json>&) override {
    calls().push_back(std::string("authorize ") + Id + " " + cb);
    // The flag also decides the authorize result: alpha (false) refuses and the page gets -3, Beta
    // (true) accepts and the page hears nothing, as the fake never answers.
    return HasCheckBox;
  }
  void logout(const std::string& cb) override { calls().push_back(std::string("logout ") + Id + " " + cb); }
  std::optional<bool> getCheckBoxState() override {
    // No value is not the same as false: it reaches the page as "undefined".
    if (!HasCheckBox) return std::nullopt;
    return true;
  }
};
// Named arrays, because a string literal cannot be a template argument. Two of the ids differ only
// in case, which gives one lookup two candidates.
constexpr char kAlpha[] = "alpha";
constexpr char kBeta[] = "Beta";
constexpr char kAlphaToo[] = "ALPHA";

class ZPOauthManagerTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    auto& table = ClassTable::shared();
    registerProviderClasses(table);
    table.add<FakeOauth<kAlpha, false>>("FakeOauthAlpha", "ZPOauth");
    table.add<FakeOauth<kBeta, true>>("FakeOauthBeta", "ZPOauth");
    table.add<FakeOauth<kAlphaToo, true>>("FakeOauthAlphaToo", "ZPOauth");
    calls().clear();
    const std::string bundle = sandbox.file("bundle");
    std::filesystem::create_directories(bundle + "/www");
    std::ofstream(bundle + "/app.json") << R"({"id": "ManagerTest"})";
    // Out of alphabetical order on purpose; a missing class, a value that is no text and a
    // plugin that is no provider are passed over.
    std::ofstream(bundle + "/features.json") << R"({"OAuth": {"class": "ZPOauthManager", "extends": {
        "z": "FakeOauthBeta", "y": "NoSuchClass", "x": 7, "w": "ZPOauthManager", "b": "FakeOauthAlpha",
        "a": "FakeOauthAlphaToo"}}})";
    // Started last, once the classes are registered and both bundle files exist.
    startEngine(bundle);
  }
  void call(const std::string& action, const json& args) {
    pageCall("OAuth", action, args);
    runUntilIdle();
  }
  // Reading also clears, so the next call reports newer answers only.
  std::vector<std::string> answered() {
    std::vector<std::string> out;
    for (const auto& a : answers()) out.push_back(a.callbackId + " " + a.resultJSON);
    clearAnswers();
    return out;
  }
  static std::string notFound(const std::string& cb) {
    // The raw string needs the ~ delimiter because its text contains a bracket followed by a
    // quote.
    return cb + R"~( {"status":2,"message":{"code":-3,"message":"Unknown error (-3)"},"keepCallback":false})~";
  }
};

TEST_F(ZPOauthManagerTest, NoProviderIsFoundBeforeTheFirstGetServices) {
  for (const char* action : {"login", "authorize", "getUserInfo", "addPhoneNumber", "preLogin"})
    call(action, {"alpha", std::string("cb-") + action, json::object()});
  call("logout", {"alpha", "cb-logout"});
  EXPECT_EQ(answered(), (std::vector<std::string>{notFound("cb-login"), notFound("cb-authorize"),
                                                   notFound("cb-getUserInfo"), notFound("cb-addPhoneNumber"),
                                                   notFound("cb-preLogin"), notFound("cb-logout")}));
  EXPECT_TRUE(calls().empty());
  // A failed login lookup must not mark the engine as leaving for an outside app.
  EXPECT_FALSE(QLRCore::Instance()->isOauth_Pay_Share());
}

// Keys z, b and a survive and give Beta, alpha, ALPHA; sorting by key would give the reverse. Two
// calls log three initalize lines, so the second one reuses the list.
TEST_F(ZPOauthManagerTest, GetServicesBuildsTheProvidersInTheFilesOrderOnce) {
  call("getServices", {"s1"});
  call("getServices", {"s2"});
  const std::string services =
      R"({"status":1,"message":[{"description":"note of Beta","id":"Beta","nativeClient":false},)"
      R"({"description":"note of alpha","id":"alpha","nativeClient":false},)"
      R"({"description":"note of ALPHA","id":"ALPHA","nativeClient":false}],"keepCallback":false})";
  EXPECT_EQ(answered(), (std::vector<std::string>{"s1 " + services, "s2 " + services}));
  EXPECT_EQ(calls(), (std::vector<std::string>{"initalize Beta", "initalize alpha", "initalize ALPHA"}));
}

TEST_F(ZPOauthManagerTest, ActionsFindTheFirstProviderWhoseIdMatchesIgnoringCase) {
  call("getServices", {"s"});
  clearAnswers();
  calls().clear();
  // "ALPHA" reaches alpha, which stands earlier in the list than the provider spelled exactly that
  // way.
  call("login", {"ALPHA", "c1", {{"state", "x"}}});
  call("login", {"beta", "c2", "not a dictionary"});
  EXPECT_EQ(calls(), (std::vector<std::string>{R"(login alpha c1 {"state":"x"})", "login Beta c2 none"}));
  EXPECT_TRUE(QLRCore::Instance()->isOauth_Pay_Share());
  call("authorize", {"alpha", "c3", json::object()});  // alpha answers NO
  call("authorize", {"beta", "c4", json::object()});
  call("logout", {7, "c5"});  // an id that is no text finds nobody either
  call("logout", {"unknown", "c6"});
  // c4 is absent because Beta accepted the call.
  EXPECT_EQ(answered(), (std::vector<std::string>{notFound("c3"), notFound("c5"), notFound("c6")}));
  EXPECT_EQ(calls().back(), "authorize Beta c4");
}

TEST_F(ZPOauthManagerTest, CheckBoxStateIsUndefinedWithoutTheOperation) {
  call("getServices", {"s"});
  struct Case {
    json id;
    std::string expected;
  };
  // "undefined" has two sources here: alpha has no value to give, and nobody is no provider.
  for (const auto& c : {Case{"alpha", "undefined"}, Case{"Beta", "true"}, Case{"nobody", "undefined"}}) {
    auto answer = pageCall("OAuth", "getCheckBoxState", json::array({c.id}), true);
    EXPECT_EQ(answer.syncText.value_or("(none)"), c.expected) << c.id;
  }
}

TEST_F(ZPOauthManagerTest, ClosingThePageFreesTheProvidersFrame) {
  call("getServices", {"s"});
  auto app = QLRCore::Instance()->appManager().getFirstApp();
  auto manager = std::dynamic_pointer_cast<ZPOauthManager>(app->pluginFor(app->frameWithId("p1"), "OAuth"));
  ASSERT_TRUE(manager);
  // The lookup itself sets the page's frame on the provider, so there is a frame to lose below.
  auto provider = manager->getOauthObjectById("alpha");
  ASSERT_TRUE(provider);
  manager->onAppFrameWillClose(app->openFrame("other"));  // not its frame: nothing changes
  EXPECT_NE(provider->JSFrameContext(), nullptr);
  manager->onAppFrameWillClose(app->frameWithId("p1"));
  EXPECT_EQ(provider->JSFrameContext(), nullptr);
  EXPECT_EQ(manager->JSFrameContext(), nullptr);
}
}  // namespace
