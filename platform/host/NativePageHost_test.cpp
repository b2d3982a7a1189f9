// Native-engine pages through the host's lines, in process, with the engine's test component
// and module registered: page script makes components, listens, calls methods with callbacks.
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine/CoreRegistration.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/host/PageCallHost.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/pageengine/NativePageTestComponent.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"

using json = nlohmann::json;

namespace {
// Feeds host lines to a PageCallHost and reads what it prints from a string stream. Each test gets
// a new engine, host and output.
class NativePageHostTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerCoreHostLines(HostLineRegistry::shared());
    NativePageTestComponent::registerForTests();
    // The log is shared by all tests in the process, so entries left by an earlier one would break
    // the exact comparisons below.
    NativePageTestComponent::log().clear();
    startEngine(sampleBundlePath());
    // The host is built on the engine's instance, so it comes after startEngine.
    host = std::make_shared<PageCallHost>(*QLRCore::Instance(), in, out);
    QLRCore::Instance()->setObserver(host);
  }
  void TearDown() override {
    PluginEngineFixture::TearDown();
    NativePageEngine::shared().TEST_reset();
  }
  void line(const json& l) {
    // Running until idle lets callbacks and events that the line set off arrive before the next
    // line or check.
    host->processLine(l.dump());
    runUntilIdle();
  }
  // What the page logged, each as JSON.
  std::vector<json> console() {
    // The output is never reset within a test, so this returns everything logged since SetUp. The
    // console value is a string that itself holds JSON, hence the second parse. Lines that are not
    // JSON objects are skipped instead of throwing.
    std::vector<json> logged;
    std::istringstream printed(out.str());
    for (std::string l; std::getline(printed, l);) {
      auto j = json::parse(l, nullptr, false);
      if (j.is_object() && j.contains("console")) logged.push_back(json::parse(j["console"].get<std::string>(), nullptr, false));
    }
    return logged;
  }
  std::istringstream in;
  std::ostringstream out;
  std::shared_ptr<PageCallHost> host;
};

TEST_F(NativePageHostTest, PageScriptDrivesComponentsAndModules) {
  line({{"nativePage", "n1"}});
  line(evalLine("n1", R"JS(
    var m = __vexoNativePage;
    function log() { console.log(JSON.stringify(Array.prototype.slice.call(arguments))); }
    m.createElement('vexo-test', {ref: 'a', attributes: {k: 1}, events: {built: function (p) { log('built', p); }}});
    m.createElement('vexo-test', {ref: 'b'}, 'a', 0);
    m.callComponentMethod('a', 'echo', 'hi', function (r, keep) { log('echo', r.echo, keep); });
    m.callModule('vexo-test', 'ticks', 2, function (r, keep) { log('tick', r.tick, keep); });
    log('sum', m.callModule('vexo-test', 'add', 2, 3));
    m.callComponentMethod('a', 'ping', 1);
  )JS"));
  // The first script sent ping 1 with no listener attached, so 2 is the first ping that can be
  // logged.
  line(evalLine("n1", "__vexoNativePage.addEventListener('a', 'ping', function (p) { log('ping', p); });"
                      "__vexoNativePage.callComponentMethod('a', 'ping', 2);"));
  // After the listener is removed ping 3 must leave no trace, and an unknown component type must
  // throw an error the script can catch.
  line(evalLine("n1", "__vexoNativePage.removeEventListener('a', 'ping');"
                      "__vexoNativePage.callComponentMethod('a', 'ping', 3);"
                      "try { __vexoNativePage.createElement('nothing'); } catch (e) { log(String(e)); }"));
  // The order matters: sum is logged first although the script asks for it after echo and ticks,
  // because add returns its value directly while events and callbacks arrive later. The keep flag
  // is true while more calls will follow and false on the last, as the ticks show.
  EXPECT_EQ(console(), (std::vector<json>{{"sum", 5},
                                          {"built", {{"ref", "a"}}},
                                          {"echo", "hi", false},
                                          {"tick", 1, true},
                                          {"tick", 2, true},
                                          {"tick", "last", false},
                                          {"ping", 2},
                                          {"Error: no component type \"nothing\""}}))
      << out.str();
  const auto& hooks = NativePageTestComponent::log();
  // Stops the test here if the log is short, since begin() + 4 below would then run past its end.
  ASSERT_GE(hooks.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(hooks.begin(), hooks.begin() + 4),
            (std::vector<std::string>{"a init {\"k\":1}", "a addEvent built", "a loadView", "a viewDidLoad"}));
}

TEST_F(NativePageHostTest, ComponentsGoWithTheirWindow) {
  line({{"nativePage", "n1"}});
  line(evalLine("n1", "__vexoNativePage.createElement('vexo-test', {ref: 'a'});"));
  // Drops the entries from creating the component, so the comparison sees just what closing the
  // window causes.
  NativePageTestComponent::log().clear();
  line({{"close", "n1"}});
  EXPECT_EQ(NativePageTestComponent::log(), (std::vector<std::string>{"a removeFromSuperview", "a viewDidUnload"}))
      << out.str();
}
}  // namespace
