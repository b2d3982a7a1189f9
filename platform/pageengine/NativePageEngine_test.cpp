// Instances by id; messages arrive on a later turn, module calls at once.
#include "platform/pageengine/NativePageEngine.h"

#include <gtest/gtest.h>

#include "platform/testing/MainQueueFixture.h"

using json = nlohmann::json;

namespace {
// The engine is one object shared by the whole process, so what one test creates would be seen by
// the next. The literal ids "1" and "2" below hold only when each test starts from a reset engine.
class NativePageEngineTest : public MainQueueFixture {
 protected:
  // Undone in reverse order of set-up: the engine is reset while the main-queue fixture is still
  // in place.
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
  // The result tells whether an instance has that id, not that the message was handled: "1" is
  // accepted although its handler runs only in runUntilIdle, while "9" is refused at once.
  EXPECT_TRUE(engine.fireMessage("1", {{"k", 1}}, "w1"));
  EXPECT_FALSE(engine.fireMessage("9", 1, "w1"));
  EXPECT_TRUE(got.empty());
  runUntilIdle();
  EXPECT_EQ(got, std::vector<std::string>{R"({"k":1} from w1)"});
  // The message is accepted while the instance lives, then the instance goes before the queue
  // runs. The test drops its own pointer too, since holding it would keep the instance alive past
  // destroyInstance. The count staying at 1 shows that "late" was dropped.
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
  // The payload is const, so operator[] needs "data" to be present; the calls in this test pass
  // it.
  a->setModuleCallHandler([](const json& payload) -> std::optional<json> { return payload["data"]; });
  EXPECT_EQ(engine.callNativeModuleSync({{"data", 3.5}}, a->instanceId()), json(3.5));
  EXPECT_FALSE(engine.callNativeModuleSync({{"data", 1}}, "nobody"));
}
}  // namespace

// Components and modules driven as a page's script drives them.
#include "platform/pageengine/NativePageTestComponent.h"
#include "platform/ui/UIView.h"

namespace {
class NativePageComponentsTest : public NativePageEngineTest {
 protected:
  // The base set-up comes first. The log is static and outlives a test, so it is cleared before
  // the first component is made.
  void SetUp() override {
    NativePageEngineTest::SetUp();
    NativePageTestComponent::registerForTests();
    NativePageTestComponent::log().clear();
    page = engine.createInstance();
    root = std::make_shared<UIView>(CGRect{{0, 0}, {390, 844}});
    page->setRootView(root);
    // Each call to the page becomes one string, such as __event ["a","ping",2], so name, arguments
    // and order are compared together.
    page->setScriptSink([this](const std::string& name, const json& args) { toPage.push_back(name + " " + args.dump()); });
  }
  json request(json r) { return page->handleScriptRequest(r); }
  std::shared_ptr<NativePageInstance> page;
  std::shared_ptr<UIView> root;
  std::vector<std::string> toPage;
};

TEST_F(NativePageComponentsTest, HooksRunInTheEnginesOrderAndCreationEventsListenBeforeTheView) {
  EXPECT_EQ(request({{"op", "create"}, {"ref", "a"}, {"type", "vexo-test"}, {"attributes", {{"k", 1}}},
                     {"events", {"built"}}, {"styles", {{"width", 375}}}}),
            json({{"value", "a"}}));
  EXPECT_EQ(request({{"op", "create"}, {"ref", "b"}, {"type", "vexo-test"}, {"parent", "a"}, {"index", 0}}),
            json({{"value", "b"}}));
  // The order follows NativePageInstance::create: init, the listeners, the view, the attachment,
  // then layoutDidFinish. "b" is built before "a" is told to insert it, and only a component with
  // a parent causes an insertSubview entry.
  EXPECT_EQ(NativePageTestComponent::log(),
            (std::vector<std::string>{"a init {\"k\":1}", "a addEvent built", "a loadView", "a viewDidLoad",
                                      "a layoutDidFinish", "b init {}", "b loadView", "b viewDidLoad",
                                      "a insertSubview b 0", "b layoutDidFinish"}));
  auto a = page->component("a");
  ASSERT_TRUE(a && a->view());
  EXPECT_EQ(a->view()->superview(), root);
  EXPECT_EQ(page->component("b")->view()->superview(), a->view());
  // 375 of 750 on a 390-point screen; the default 100 x 50 for what the styles leave out.
  EXPECT_EQ(request({{"op", "callComponent"}, {"ref", "a"}, {"method", "frame"}}), json({{"value", {0, 0, 195, 26}}}));
  // "built" was fired inside loadView but waits on the main queue, so nothing is in toPage until
  // the queue runs.
  runUntilIdle();
  EXPECT_EQ(toPage, std::vector<std::string>{R"(__event ["a","built",{"ref":"a"}])"});

  NativePageTestComponent::log().clear();
  request({{"op", "updateAttributes"}, {"ref", "a"}, {"attributes", {{"x", 2}}}});
  request({{"op", "updateStyles"}, {"ref", "a"}, {"styles", {{"left", 750}}}});
  request({{"op", "remove"}, {"ref", "a"}});
  // The update hooks get only the changed keys, so "k" is absent from the attributes entry. A
  // style change also lays the component out again. Removing "a" takes its child first, so both
  // entries for "b" precede those for "a".
  EXPECT_EQ(NativePageTestComponent::log(),
            (std::vector<std::string>{"a updateAttributes {\"x\":2}", "a updateStyles {\"left\":750}",
                                      "a layoutDidFinish", "b removeFromSuperview", "b viewDidUnload",
                                      "a removeFromSuperview", "a viewDidUnload"}));
  EXPECT_FALSE(page->component("a") || page->component("b"));
  EXPECT_TRUE(root->subviews().empty());
}

// Listening is checked when the event is fired, not when it is delivered. All three pings are
// fired before the queue runs, yet 2 still arrives although listening had ended by then, and 1 and
// 3 were dropped on the spot.
TEST_F(NativePageComponentsTest, EventsReachThePageOnlyWhileItListens) {
  request({{"op", "create"}, {"ref", "a"}, {"type", "vexo-test"}});
  request({{"op", "callComponent"}, {"ref", "a"}, {"method", "ping"}, {"args", {1}}});
  request({{"op", "addEvent"}, {"ref", "a"}, {"event", "ping"}});
  request({{"op", "callComponent"}, {"ref", "a"}, {"method", "ping"}, {"args", {2}}});
  request({{"op", "removeEvent"}, {"ref", "a"}, {"event", "ping"}});
  request({{"op", "callComponent"}, {"ref", "a"}, {"method", "ping"}, {"args", {3}}});
  runUntilIdle();
  EXPECT_EQ(toPage, std::vector<std::string>{R"(__event ["a","ping",2])"});
}

TEST_F(NativePageComponentsTest, MethodsAreFoundByNameAndCallbacksAnswerAsTheirFlagSays) {
  request({{"op", "create"}, {"ref", "a"}, {"type", "vexo-test"}});
  // The method is exported without a synchronous result, so the request answers null and the echo
  // comes back through callback "c1".
  auto echo = request({{"op", "callComponent"}, {"ref", "a"}, {"method", "echo"},
                       {"args", {"hi", {{"__vexoCallback", "c1"}}}}});
  EXPECT_EQ(echo, json({{"value", nullptr}}));
  EXPECT_EQ(request({{"op", "callModule"}, {"module", "vexo-test"}, {"method", "add"}, {"args", {2, 3.5}}}),
            json({{"value", 5.5}}));
  // True because the module is handed its instance when the page first names it, here in the "add"
  // call.
  EXPECT_EQ(request({{"op", "callModule"}, {"module", "vexo-test"}, {"method", "hasInstance"}}), json({{"value", true}}));
  request({{"op", "callModule"}, {"module", "vexo-test"}, {"method", "ticks"}, {"args", {2, {{"__vexoCallback", "c2"}}}}});
  runUntilIdle();
  // Object keys are dumped in sorted order, so "arguments" stands before "echo" although the
  // component writes them the other way round. The callback slot shows as null. The "spent" tick
  // is missing because the "last" one, sent without keep-alive, closed "c2".
  EXPECT_EQ(toPage, (std::vector<std::string>{
                        R"(__callback ["c1",{"arguments":["hi",null],"echo":"hi"},false])",
                        R"(__callback ["c2",{"tick":1},true])", R"(__callback ["c2",{"tick":2},true])",
                        R"(__callback ["c2",{"tick":"last"},false])"}));
  // A request that must be refused, with the exact error text the page gets.
  struct Case {
    json request;
    std::string error;
  };
  // The cases lean on "a" made above: it is the duplicate ref and the target of the missing
  // method. "add" is exported by the module alone, so calling it on the component fails although
  // both are registered as "vexo-test".
  for (const auto& c : std::vector<Case>{
           {{{"op", "create"}, {"ref", "z"}, {"type", "nothing"}}, "no component type \"nothing\""},
           {{{"op", "create"}, {"ref", "a"}, {"type", "vexo-test"}}, "a component \"a\" exists"},
           {{{"op", "create"}, {"ref", "y"}, {"type", "vexo-test"}, {"parent", "q"}}, "no parent component \"q\""},
           {{{"op", "callComponent"}, {"ref", "a"}, {"method", "add"}}, "no method \"add\""},
           {{{"op", "callModule"}, {"module", "none"}, {"method", "add"}}, "no module \"none\""},
           {{{"op", "updateAttributes"}, {"ref", "q"}}, "no component \"q\""},
           {{{"op", "fly"}}, "unknown request \"fly\""},
           // What a module throws stops at the request, which the script engine could not carry.
           {{{"op", "callModule"}, {"module", "vexo-test"}, {"method", "fail"}}, "unexpected error"},
       })
    EXPECT_EQ(request(c.request), json({{"error", c.error}})) << c.request.dump();
}
}  // namespace
