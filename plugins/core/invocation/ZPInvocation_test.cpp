// The reflection bridge driven by real page script in a running core.
#include "plugins/core/invocation/ZPInvocation.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/core/engine/CoreRegistration.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/runtime/ClassTable.h"
#include "platform/runtime/NSArray.h"
#include "platform/runtime/NSBlock.h"
#include "platform/runtime/NSString.h"
#include "platform/runtime/ObjCClassBuilder.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/ui/UIView.h"
#include "plugins/core/invocation/ZPStruct.h"

using nlohmann::json;

namespace {
// A native class for the tests: typed parameters of several encodings and a structure.
struct IVPair {
  // The mixed field sizes leave padding between a and b on common 64-bit platforms, so a round
  // trip through kept bytes only works if the whole structure is copied.
  int32_t a;
  double b;
};
}  // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a namespace
// that encloses the primary template. It also has to come before the registration that uses IVPair
// in a signature.
template <>
struct ObjCType<IVPair> : ObjCStructType<IVPair> {
  static std::string encoding() { return "{IVPair=id}"; }
};

namespace {
// Each method pins down one conversion: integer and double parameters, a structure both ways, C
// strings that are null or badly encoded, and a block called from native code.
class IVProbe : public NSObject {
 public:
  void setX(int32_t x) { x_ = x; }
  // Stores the negated value, so reading x tells whether setX: or set: ran: after 5 it holds -5.
  void set(int32_t x) { x_ = -x; }
  int32_t x() const { return x_; }
  double half(double d) { return d / 2; }
  int32_t asInt(int32_t i) { return i; }
  std::string rect(IVPair) { return ""; }
  IVPair pair() const { return {7, 2.5}; }
  double sumPair(IVPair p) { return p.a + p.b; }
  void nothing() {}
  const char* nullText() const { return nullptr; }
  // The literal is split because a hex escape takes every hex digit that follows, and "b" is one.
  const char* badText() const { return "a\xff" "b"; }
  // Calls the block with an object and a true flag, which the "@B" encoding describes.
  void runBlock(std::shared_ptr<NSBlock> block) {
    if (block) block->call(std::static_pointer_cast<NSObject>(NSString::stringWithString("o")), true);
  }
  static void ping() {}

 private:
  int32_t x_ = 0;
};

class ZPInvocationTest : public PluginEngineFixture {
 protected:
  // The class table is shared by the whole process, so the classes are registered once for the
  // suite and not before each test.
  static void SetUpTestSuite() {
    auto& table = ClassTable::shared();
    registerCoreClasses(table);
    registerZPInvocation(table);
    ObjCClassBuilder<IVProbe>(table, "IVProbe", "NSObject")
        .method("setX:", &IVProbe::setX)
        .method("set:", &IVProbe::set)
        .method("x", &IVProbe::x)
        .method("half:", &IVProbe::half)
        .method("asInt:", &IVProbe::asInt)
        .method("pair", &IVProbe::pair)
        .method("sumPair:", &IVProbe::sumPair)
        .method("nothing", &IVProbe::nothing)
        .method("nullText", &IVProbe::nullText)
        .method("badText", &IVProbe::badText)
        .method("runBlock:", &IVProbe::runBlock)
        .classMethod("ping", &IVProbe::ping)
        .method("_hidden", &IVProbe::nothing);
  }
  // The base class must be set up before the engine can start. A failed assertion here keeps the
  // test body from running, so tests can rely on page being set.
  void SetUp() override {
    PluginEngineFixture::SetUp();
    ASSERT_TRUE(startEngineWithFeatures({{"Invocation", "ZPInvocation"}}));
    page = app()->openFrame("p1");
  }
  // A script without a value gives JSON null. The exception is dereferenced only when the
  // expectation fails, which is when it holds one.
  json run(const std::shared_ptr<QLRCoreAppFrame>& frame, const std::string& script) {
    auto result = frame->webEngine().evaluate(script);
    EXPECT_FALSE(result.exception) << *result.exception;
    return result.value.value_or(json());
  }
  // A synchronous bridge call from the page; its answer read back as a script value.
  json sync(const std::string& action, const json& args, std::shared_ptr<QLRCoreAppFrame> frame = nullptr) {
    return run(frame ? frame : page,
               "(function(){ var t = __vexoBridge.execSync('Invocation', '" + action + "', " + args.dump() +
                   "); return t === null || t === undefined ? '<none>' : JSON.parse(t); })()");
  }
  // Gives tests the native side of the same bridge that the page talks to, so they can look behind
  // a key.
  std::shared_ptr<ZPInvocation> bridge(const std::shared_ptr<QLRCoreAppFrame>& frame) {
    return std::dynamic_pointer_cast<ZPInvocation>(app()->pluginFor(frame, "Invocation"));
  }
  std::shared_ptr<QLRCoreAppFrame> page;
};

// The second page has a bridge of its own, yet its key must follow directly: if the first is
// native_5, the second is native_6. No other tracking may happen between the two calls.
TEST_F(ZPInvocationTest, KeysComeFromOneCounterAcrossBridges) {
  auto first = sync("__newObject", {"NSMutableArray"});
  auto other = app()->openFrame("p2");
  auto second = sync("__newObject", {"NSMutableArray"}, other);
  ASSERT_TRUE(first["value"].is_string());
  // Drops the seven characters of "native_" to leave the number.
  int a = std::stoi(first["value"].get<std::string>().substr(7));
  EXPECT_EQ(first["value"].get<std::string>().substr(0, 7), "native_");
  EXPECT_EQ(second["value"], "native_" + std::to_string(a + 1)) << "a second bridge continues the sequence";
  EXPECT_EQ(first["className"], "NSMutableArray");
}

TEST_F(ZPInvocationTest, ClassesMethodsAndAnswerForms) {
  auto imported = sync("import", {"IVProbe"});
  // Methods are listed in registration order. _hidden is registered as well but must not show up
  // in the list.
  EXPECT_EQ(imported["InstanceMethod"], json({"setX:", "set:", "x", "half:", "asInt:", "pair", "sumPair:", "nothing", "nullText", "badText", "runBlock:"}));
  EXPECT_EQ(imported["ClassMethod"], json({"ping"}));
  // A void class method answers {} here, while a void instance method through __exec answers null
  // further down.
  EXPECT_EQ(sync("invoke", {"IVProbe", "ping", json::array()}), json::object()) << "void through invoke: is {}";
  // A name that matches no class gives an empty object; an argument that is not a text gives null.
  EXPECT_EQ(sync("import", {"NoSuchClass"}), json::object());
  EXPECT_EQ(sync("import", {7}), nullptr);
  auto inherit = sync("__inheritList", {"NSMutableArray"});
  EXPECT_EQ(inherit, json({"NSMutableArray", "NSArray", "NSObject"}));
  EXPECT_EQ(sync("__inheritList", {"Nope"}), nullptr);

  auto empty = sync("invoke", {"NSMutableArray", "array", json::array()});
  EXPECT_EQ(empty["type"], "object");
  EXPECT_EQ(empty["className"], "NSMutableArray");
  EXPECT_EQ(sync("invoke", {"NSArray", "array", json::array()})["className"], "NSArray");
  EXPECT_EQ(sync("__execStatic", {"NSDictionary", "dictionary", json::array()})["className"], "NSDictionary");
  EXPECT_EQ(sync("invoke", {"NSData", "data", json::array()})["className"], "NSData");
  EXPECT_EQ(sync("invoke", {"NSMutableData", "data", json::array()})["className"], "NSMutableData");
  EXPECT_EQ(sync("invoke", {"NSUUID", "UUID", json::array()})["className"], "NSUUID");
  // Private class names map to their public ones, and a name with nothing to map passes through
  // unchanged.
  for (const auto& [hidden, shown] : std::vector<std::pair<std::string, std::string>>{
           {"__NSDictionaryM", "NSMutableDictionary"}, {"_UIConcretePasteboard", "UIPasteboard"}, {"IVProbe", "IVProbe"}})
    EXPECT_EQ(ZPInvocation::fixClassName(hidden), shown);
  // On the class side an unknown selector and an unknown class both answer null.
  EXPECT_EQ(sync("invoke", {"NSArray", "noSuchSelector", json::array()}), nullptr);
  EXPECT_EQ(sync("invoke", {"Nope", "array", json::array()}), nullptr);

  auto probe = sync("__newObject", {"IVProbe"})["value"];
  // On the instance side the two misses differ: a live object without the selector answers {}, an
  // unknown key null.
  EXPECT_EQ(sync("__exec", {probe, "noSuchSelector", json::array()}), json::object());
  EXPECT_EQ(sync("__exec", {probe, "nothing", json::array()}), nullptr);
  EXPECT_EQ(sync("__exec", {"native_0", "x", json::array()}), nullptr);
  EXPECT_EQ(sync("__exec", {probe, "nullText", json::array()}), json::object()) << "a null C string is nil";
  // The single bad byte turns into the three bytes of U+FFFD, and its neighbours are kept.
  EXPECT_EQ(sync("__exec", {probe, "badText", json::array()})["value"], "a\xEF\xBF\xBD" "b");
}

// The script's tag says only "number"; these checks show that the method's declared parameter type
// picks the conversion. They also cover property names turned into setters, and values that cannot
// be passed.
TEST_F(ZPInvocationTest, ArgumentsByDeclaredType) {
  auto probe = sync("__newObject", {"IVProbe"})["value"];
  // The answer is null because setX: returns nothing, so the next line reads the value back.
  EXPECT_EQ(sync("__vexoSetAttribute", {probe, "x", json::array({{{"type", "number"}, {"value", 41}}})}), nullptr);
  EXPECT_EQ(sync("__vexoGetAttribute", {probe, "x"}), json({{"type", "basic"}, {"value", 41}})) << "setX: was called";
  // An empty property name builds "set:", answered as any other selector.
  EXPECT_EQ(sync("__vexoSetAttribute", {probe, "", json::array({{{"type", "number"}, {"value", 5}}})}), nullptr);
  EXPECT_EQ(sync("__vexoGetAttribute", {probe, "x"})["value"], -5) << "set: was called";
  auto noSetter = sync("__newObject", {"NSMutableArray"})["value"];
  EXPECT_EQ(sync("__vexoSetAttribute", {noSetter, "", json::array()}), json::object()) << "no set: to answer";
  EXPECT_EQ(sync("__vexoSetAttribute", {"native_none", "", json::array()}), nullptr) << "unknown key";
  // 3.9 is truncated for an int parameter, while half: takes a double and answers 1.95.
  EXPECT_EQ(sync("__exec", {probe, "asInt:", json::array({{{"type", "number"}, {"value", 3.9}}})})["value"], 3);
  EXPECT_EQ(sync("__exec", {probe, "half:", json::array({{{"type", "number"}, {"value", 3.9}}})})["value"], 1.95);
  EXPECT_EQ(sync("__exec", {probe, "asInt:", json::array({{{"type", "boolean"}, {"value", true}}})})["value"], 1);

  auto pair = sync("__exec", {probe, "pair", json::array()});
  EXPECT_EQ(pair["type"], "struct");
  // 7 + 2.5 = 9.5: the page never sees the fields, it only hands the key from pair on to sumPair:.
  EXPECT_EQ(sync("__exec", {probe, "sumPair:", json::array({{{"type", "struct"}, {"value", pair["value"]}}})})["value"], 9.5)
      << "the kept bytes reach another method";

  auto array = sync("__newObject", {"NSMutableArray"})["value"];
  sync("__exec", {array, "addObject:", json::array({{{"type", "string"}, {"value", "a"}}})});
  sync("__exec", {array, "addObject:", json::array({{{"type", "jsonObject"}, {"value", {{"k", 1}}}}})});
  sync("__exec", {array, "addObject:", json::array({{{"type", "jsonObject"}, {"value", "text"}}})});  // left nil: raises
  // Two of the three additions count, since the one that raised left the array unchanged.
  EXPECT_EQ(sync("__exec", {array, "count", json::array()})["value"], 2);
  // A stored string comes back by value, whereas the dictionary at index 1 comes back as a tracked
  // object with a class name.
  EXPECT_EQ(sync("__exec", {array, "objectAtIndex:", json::array({{{"type", "number"}, {"value", 0}}})}),
            json({{"type", "basic"}, {"value", "a"}}));
  EXPECT_EQ(sync("__exec", {array, "objectAtIndex:", json::array({{{"type", "number"}, {"value", 1}}})})["className"],
            "NSMutableDictionary");
  EXPECT_EQ(sync("__exec", {array, "objectAtIndex:", json::array({{{"type", "number"}, {"value", 9}}})}), nullptr)
      << "a raised exception answers null";
  EXPECT_EQ(sync("__exec", {array, "respondsToSelector:", json::array({{{"type", "@selector"}, {"value", "count"}}})})["value"], true);
}

// Builds a small view tree from script and checks it on the native objects behind the keys, so the
// conversions are tested apart from the answers.
TEST_F(ZPInvocationTest, PagesBuildViewsWithTypedArguments) {
  auto view = sync("__newObject", {"UIView"})["value"];
  auto child = sync("__newObject", {"UIView"})["value"];
  // The type name is matched without regard to case. The coordinates pass through float on the
  // way, and 1.5 is exact in it, so the frame can be compared for equality.
  json rect = {{"type", "CGRect"}, {"value", {{"x", 1.5}, {"y", 2}, {"w", 100}, {"h", 50}}}};
  sync("__exec", {view, "setFrame:", json::array({rect})});
  sync("__vexoSetAttribute", {view, "tag", json::array({{{"type", "number"}, {"value", 7}}})});
  // "hidden" becomes setHidden:, and the number 1 under the boolean tag becomes true. The getter
  // is named isHidden, so reading uses that name.
  sync("__vexoSetAttribute", {view, "hidden", json::array({{{"type", "boolean"}, {"value", 1}}})});
  sync("__exec", {view, "addSubview:", json::array({{{"type", "object"}, {"value", child}}})});
  auto native = std::dynamic_pointer_cast<UIView>(bridge(page)->objectForKey(view.get<std::string>()));
  ASSERT_TRUE(native);
  EXPECT_EQ(native->frame(), (CGRect{{1.5, 2}, {100, 50}}));
  EXPECT_EQ(native->tag(), 7);
  EXPECT_TRUE(native->isHidden());
  // This list reports __NSArrayI, its concrete class, where the NSArray class method in the
  // earlier test reports NSArray.
  EXPECT_EQ(sync("__exec", {view, "subviews", json::array()})["className"], "__NSArrayI");
  EXPECT_EQ(sync("__vexoGetAttribute", {view, "isHidden"})["value"], true);

  auto frame = sync("__exec", {view, "frame", json::array()});
  ASSERT_EQ(frame["type"], "struct");
  auto kept = std::dynamic_pointer_cast<ZPStruct>(bridge(page)->objectForKey(frame["value"].get<std::string>()));
  ASSERT_TRUE(kept);
  // The whole structure must be kept, all four doubles, or the frame set on the child below would
  // lose fields.
  EXPECT_EQ(kept->length(), sizeof(CGRect));
  // The key stands for the bytes and not for the view they came from, so another view can take
  // them.
  sync("__exec", {child, "setFrame:", json::array({{{"type", "struct"}, {"value", frame["value"]}}})});
  auto nativeChild = std::dynamic_pointer_cast<UIView>(bridge(page)->objectForKey(child.get<std::string>()));
  EXPECT_EQ(nativeChild->frame(), native->frame());
  EXPECT_EQ(sync("__exec", {view, "superview", json::array()}), json::object()) << "nil answers {}";
}

// Runs blocks with two encodings and with none against one page listener, counting deliveries as
// it goes.
TEST_F(ZPInvocationTest, BlocksReportTheirArgumentsToThePage) {
  run(page, "var got = []; __vexoBridge.on('each', function (r) { got.push(r); });");
  auto array = sync("invoke", {"NSMutableArray", "array", json::array()})["value"];
  sync("__exec", {array, "addObject:", json::array({{{"type", "string"}, {"value", "x"}}})});
  sync("__exec", {array, "enumerateObjectsUsingBlock:", json::array({{{"type", "@block(@L^B)"}, {"value", "each"}}})});
  // The page's list is read only after pending work has run, since callbacks need not have arrived
  // when the bridge call returns.
  runUntilIdle();
  auto got = run(page, "got");
  ASSERT_EQ(got.size(), 1u) << got.dump();
  auto arguments = got[0]["message"];
  // The enumeration block takes three arguments, but "^B" describes a pointer that is not
  // reported, which leaves the object and its index.
  ASSERT_EQ(arguments.size(), 2u) << got.dump();
  EXPECT_EQ(arguments[0]["type"], "object");
  EXPECT_EQ(arguments[0]["className"], "NSString");
  EXPECT_EQ(arguments[1], json({{"type", "base"}, {"value", 0}}));
  // The flag must be set, because the same callback id has to serve the later blocks too.
  EXPECT_TRUE(got[0]["keepCallback"].get<bool>());

  auto probe = sync("__newObject", {"IVProbe"})["value"];
  sync("__exec", {probe, "runBlock:", json::array({{{"type", "@block(@B)"}, {"value", "each"}}})});
  sync("__exec", {probe, "runBlock:", json::array({{{"type", "block"}, {"value", "each"}}})});
  runUntilIdle();
  got = run(page, "got");
  // Three in total: one from the enumeration and one from each runBlock: call.
  ASSERT_EQ(got.size(), 3u) << got.dump();
  EXPECT_EQ(got[1]["message"][0]["className"], "NSString");
  EXPECT_EQ(got[1]["message"][1], json({{"type", "base"}, {"value", true}}));
  EXPECT_EQ(got[2]["message"], json::array()) << "a plain block names no arguments";
}

// One delegate object is given methods in two calls and then driven from several threads. Every
// forwarded call has to arrive at the first callback, and every object argument needs a key of its
// own.
TEST_F(ZPInvocationTest, ImplementsForwardsToTheFirstCallbackFromAnyThread) {
  run(page, "var calls = []; __vexoBridge.on('first', function (r) { calls.push(r.message); });"
            "__vexoBridge.on('second', function (r) { calls.push('wrong'); });");
  // Mixes three kinds of name: one from the protocol, one that NSObject already has, and one the
  // protocol does not declare.
  auto answer = sync("implements", {"delegate", "UIScrollViewDelegate", {"scrollViewDidScroll:", "description", "custom:"}, "first"});
  EXPECT_EQ(answer, json({{"type", "object"}, {"className", "JSImplements"}, {"value", "delegate"}}));
  // Same key, different callback: if the second took over, the page would record 'wrong'.
  sync("implements", {"delegate", "UIScrollViewDelegate", {"scrollViewDidZoom:"}, "second"});
  auto bridgeObject = bridge(page);
  auto delegate = bridgeObject->objectForKey("delegate");
  ASSERT_TRUE(delegate);
  EXPECT_TRUE(objc::conformsToProtocol("JSImplements", "UIScrollViewDelegate"));
  // An undeclared name gets an assumed signature: void return, receiver, selector and one object.
  EXPECT_EQ(objc::findMethod("JSImplements", false, "custom:")->typeEncoding, "v@:@");
  EXPECT_EQ(objc::findMethod("JSImplements", false, "description")->invoker != nullptr, true);

  // Taken before the threads start, so the growth of the table can be compared with the number of
  // calls.
  size_t before = bridgeObject->objectCount();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      auto signature = objc::methodSignatureForSelector(*delegate, "scrollViewDidScroll:");
      // Each thread builds its own invocation and argument; only the delegate and the bridge
      // behind it are shared.
      NSInvocation inv(signature);
      inv.setTarget(delegate);
      inv.setSelector("scrollViewDidScroll:");
      // Index 2 is the first argument after the receiver and the selector.
      inv.setObjectArgument(std::make_shared<NSArrayM>(), 2);
      inv.invoke();
    });
  // All threads must finish before the queue is drained, or some forwarded calls could come too
  // late to be counted. The join also keeps the captured references valid.
  for (auto& thread : threads) thread.join();
  runUntilIdle();
  auto calls = run(page, "calls");
  ASSERT_EQ(calls.size(), 8u) << calls.dump();
  std::set<std::string> keys;
  for (const auto& call : calls) {
    EXPECT_EQ(call["method"], "scrollViewDidScroll:");
    EXPECT_EQ(call["arguments"][0]["className"], "NSMutableArray");
    keys.insert(call["arguments"][0]["value"].get<std::string>());
  }
  // A set drops duplicates, so eight keys for eight calls means none was handed out twice.
  EXPECT_EQ(keys.size(), 8u) << "every forwarded object got its own key";
  // Only the forwarded arrays were added to the table.
  EXPECT_EQ(bridgeObject->objectCount(), before + 8);
  for (const auto& key : keys) EXPECT_TRUE(bridgeObject->objectForKey(key));

  // NSObject's own method stays; an undeclared name forwards its one object argument.
  EXPECT_EQ(sync("__exec", {"delegate", "description", json::array()}), json({{"type", "basic"}, {"value", "<JSImplements>"}}));
  // Goes through the page this time and raises the total to nine, with the new call last.
  sync("__exec", {"delegate", "custom:", json::array({{{"type", "string"}, {"value", "s"}}})});
  runUntilIdle();
  calls = run(page, "calls");
  ASSERT_EQ(calls.size(), 9u) << calls.dump();
  EXPECT_EQ(calls[8]["method"], "custom:");
  EXPECT_EQ(calls[8]["arguments"][0]["className"], "NSString");
}

// Views fetched by page id or as the current one are the pages' real web views, not copies.
// Closing a page drops the key of its view, while keys for the page still open and for ordinary
// objects remain.
TEST_F(ZPInvocationTest, WebviewObjectsLeaveWithTheirPage) {
  auto other = app()->openFrame("p2");
  auto view = sync("getWebviewById", {"p2"});
  EXPECT_EQ(view["className"], "QLRWebView");
  // Compares pointers, so it proves identity and not just an equal class.
  EXPECT_EQ(bridge(page)->objectForKey(view["value"].get<std::string>()), other->webEngine().webview());
  EXPECT_EQ(sync("getWebviewById", {"nobody"}), nullptr);
  auto own = sync("currentWebview", json::array());
  EXPECT_EQ(own["className"], "QLRWebView");
  EXPECT_EQ(bridge(page)->objectForKey(own["value"].get<std::string>()), page->webEngine().webview());
  // The page reaches the view's members.
  sync("__vexoSetAttribute", {own["value"], "tag", json::array({{{"type", "number"}, {"value", 7}}})});
  EXPECT_EQ(page->webEngine().webview()->tag(), 7);
  auto made = sync("__newObject", {"NSMutableDictionary"})["value"];
  EXPECT_EQ(sync("__exec", {view["value"], "isHidden", json::array()})["value"], false);
  app()->closeFrame("p2");
  // Null is the answer for an unknown key; the same call gave false just before the page closed.
  EXPECT_EQ(sync("__exec", {view["value"], "isHidden", json::array()}), nullptr);
  EXPECT_EQ(sync("__exec", {own["value"], "tag", json::array()})["value"], 7) << "the own page is open";
  EXPECT_EQ(sync("__exec", {made, "count", json::array()})["value"], 0) << "other objects stay";
  // The release itself answers null, so the next call is what shows that the key is gone.
  EXPECT_EQ(sync("__release", json::array({made})), nullptr);
  EXPECT_EQ(sync("__exec", {made, "count", json::array()}), nullptr);
}

// The gate refuses with JSON null. It looks at each page's address, so pages of one app can get
// different results.
TEST_F(ZPInvocationTest, QuickrunAppsServeFilePagesOnly) {
  app()->applyManifest({{"quickrun", true}});
  ASSERT_TRUE(app()->isQuickrun());
  EXPECT_EQ(sync("__inheritList", {"NSArray"}), json({"NSArray", "NSObject"})) << page->baseURL();
  auto web = app()->openFrame("web");
  // Refusal applies to creating objects as well as to asking about classes.
  web->setBaseURL("https://example.test/app/");
  EXPECT_EQ(sync("__inheritList", {"NSArray"}, web), nullptr);
  EXPECT_EQ(sync("__newObject", {"NSArray"}, web), nullptr);
  // The page's own address counts, not a "file:" base it was given.
  auto remote = app()->openFrame("remote");
  remote->loadPage("http://x/", std::nullopt, std::nullopt);
  // Confirms the setup: the base still begins with "file:", so the refusals below can only come
  // from the address that was loaded.
  EXPECT_TRUE(remote->baseURL().starts_with("file:"));
  EXPECT_EQ(sync("import", {"NSObject"}, remote), nullptr);
  EXPECT_EQ(sync("__newObject", {"NSArray"}, remote), nullptr);
  auto local = app()->openFrame("local");
  local->setCurrenLocationHref("file:///app/www/index.html");
  EXPECT_EQ(sync("__inheritList", {"NSArray"}, local), json({"NSArray", "NSObject"}));
  EXPECT_EQ(sync("getAttribute", json::array(), web), "<none>") << "no gate, no value";
}
}  // namespace
