#include "platform/pageengine/NativePageTestComponent.h"

#include <stdexcept>

#include "platform/pageengine/NativePageEngine.h"
#include "platform/pageengine/WXConvert.h"
#include "platform/pageengine/WXExportedMethods.h"
#include "platform/pageengine/WXView.h"
#include "platform/runtime/ClassTable.h"

using json = nlohmann::json;

// Returned by reference so that tests can clear it; it lives as long as the process.
std::vector<std::string>& NativePageTestComponent::log() {
  static std::vector<std::string> entries;
  return entries;
}

void NativePageTestComponent::registerForTests() {
  auto& table = ClassTable::shared();
  // Added only when absent, since it may already be in the table. The test component names it as
  // its superclass.
  if (!table.contains("WXComponent")) table.add<WXComponent>("WXComponent", "NSObject");
  table.add<NativePageTestComponent>("NativePageTestComponent", "WXComponent");
  // The colons belong to the exported name; the page calls "ping". A method exported with
  // exportMethod answers the request with null, one exported with exportSyncMethod answers with
  // what it returns.
  WXExportedMethods::exportMethod("NativePageTestComponent", "ping:", &NativePageTestComponent::ping);
  WXExportedMethods::exportMethod("NativePageTestComponent", "echo::", &NativePageTestComponent::echo);
  WXExportedMethods::exportSyncMethod("NativePageTestComponent", "frame", &NativePageTestComponent::frame);
  table.add<NativePageTestModule>("NativePageTestModule", "NSObject");
  WXExportedMethods::exportSyncMethod("NativePageTestModule", "add::", &NativePageTestModule::add);
  WXExportedMethods::exportMethod("NativePageTestModule", "ticks::", &NativePageTestModule::ticks);
  WXExportedMethods::exportSyncMethod("NativePageTestModule", "hasInstance", &NativePageTestModule::hasInstance);
  WXExportedMethods::exportMethod("NativePageTestModule", "fail", &NativePageTestModule::fail);
  // The page name "vexo-test" serves both a component and a module; the two are looked up
  // separately.
  NativePageEngine::shared().registerComponent("vexo-test", "NativePageTestComponent");
  NativePageEngine::shared().registerModule("vexo-test", "NativePageTestModule");
}

void NativePageTestComponent::note(const std::string& what) { log().push_back(ref() + " " + what); }

void NativePageTestComponent::initWithRef(const std::string& ref, const std::string& type, const json& styles,
                                          const json& attributes, const std::vector<std::string>& events,
                                          std::weak_ptr<WXSDKInstance> weexInstance) {
  // The base runs first because it stores the ref that note() puts before each entry.
  WXComponent::initWithRef(ref, type, styles, attributes, events, std::move(weexInstance));
  note("init " + attributes.dump());
  // Set before the first view() call, which computes the frame from these defaults.
  vn_setDefaultWidthPixel(100, 50);
}

std::shared_ptr<UIView> NativePageTestComponent::loadView() {
  note("loadView");
  // An event fired while the view is built reaches a page that listened from the start.
  fireEvent("built", {{"ref", ref()}});
  return std::make_shared<WXView>();
}

void NativePageTestComponent::viewDidLoad() { note("viewDidLoad"); }
void NativePageTestComponent::viewDidUnload() { note("viewDidUnload"); }
void NativePageTestComponent::layoutDidFinish() { note("layoutDidFinish"); }

void NativePageTestComponent::removeFromSuperview() {
  note("removeFromSuperview");
  // Without the base call the view would stay on screen.
  WXComponent::removeFromSuperview();
}

// Only the change arrives here; pageUpdatesAttributes has merged it into the stored attributes
// beforehand.
void NativePageTestComponent::updateAttributes(const json& attributes) { note("updateAttributes " + attributes.dump()); }
void NativePageTestComponent::updateStyles(const json& styles) { note("updateStyles " + styles.dump()); }

void NativePageTestComponent::insertSubview(const std::shared_ptr<WXComponent>& subcomponent, int64_t atIndex) {
  note("insertSubview " + subcomponent->ref() + " " + std::to_string(atIndex));
  WXComponent::insertSubview(subcomponent, atIndex);
}

void NativePageTestComponent::addEvent(const std::string& event) { note("addEvent " + event); }
void NativePageTestComponent::removeEvent(const std::string& event) { note("removeEvent " + event); }

void NativePageTestComponent::ping(const WXMethodCall& call) { fireEvent("ping", call.argument(0)); }

void NativePageTestComponent::echo(const WXMethodCall& call) {
  // Ends with keep-alive false, so the callback can be used once only. The arguments include the
  // null left in the callback's place.
  if (call.callback) call.callback({{"echo", call.argument(0)}, {"arguments", call.arguments}}, false);
}

json NativePageTestComponent::frame(const WXMethodCall&) {
  // view() builds the view if nothing has yet, so null is returned only when loadView gave none.
  auto v = view();
  if (!v) return nullptr;
  auto f = v->frame();
  return json::array({f.origin.x, f.origin.y, f.size.width, f.size.height});
}

json NativePageTestModule::add(const WXMethodCall& call) {
  return WXConvert::CGFloat(call.argument(0)) + WXConvert::CGFloat(call.argument(1));
}

void NativePageTestModule::fail(const WXMethodCall&) { throw std::runtime_error("a module's own failure"); }

void NativePageTestModule::ticks(const WXMethodCall& call) {
  if (!call.callback) return;
  // A count that is not a number becomes 0, which leaves just "last"; 2.5 is cut to 2.
  const int64_t n = call.argument(0).is_number() ? call.argument(0).get<int64_t>() : 0;
  for (int64_t i = 1; i <= n; ++i) call.callback({{"tick", i}}, true);
  call.callback({{"tick", "last"}}, false);
  // Sent on purpose after the final answer, to show that the flag in makeCallback swallows it.
  call.callback({{"tick", "spent"}}, false);
}

// False until setWeexInstance has been called, and again once the page is gone.
json NativePageTestModule::hasInstance(const WXMethodCall&) { return !instance_.expired(); }
