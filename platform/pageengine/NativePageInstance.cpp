/*
 * Serves the page script's JSON requests: "op" selects the work, and the outcome returns as an
 * object with either "value" or "error". handleScriptRequest catches what is thrown,
 * serveScriptRequest picks the operation, and create, remove and callMethod carry out the larger
 * ones. Components are kept by ref until removed; modules are made on first use and then reused.
 * Both are stored with their class name, because exported methods are looked up by class. Events
 * and callbacks leave through toPage, which holds the instance weakly while they wait on the main
 * queue.
 */
#include "platform/pageengine/NativePageInstance.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/pageengine/WXComponent.h"
#include "platform/pageengine/WXExportedMethods.h"
#include "platform/pageengine/WXModuleProtocol.h"
#include "platform/runtime/ClassTable.h"
#include "platform/runtime/NSArray.h"
#include "platform/ui/UIView.h"

using json = nlohmann::json;

namespace {
json failure(const std::string& text) { return {{"error", text}}; }
// Without a result the key is still there, as {"value": null}, so success can be told from
// {"error": ...} by the key alone.
json answer(json value = nullptr) { return {{"value", std::move(value)}}; }

// A missing key and a value that is not a string both read as empty. contains is false for
// anything but an object, so this also works when the request itself is malformed.
std::string textAt(const json& request, const char* key) {
  return request.contains(key) && request[key].is_string() ? request[key].get<std::string>() : std::string();
}

// The page sends {"__vexoCallback": "c1"} in an argument's place to stand for its function "c1".
constexpr const char* kCallbackMarker = "__vexoCallback";
}  // namespace

// The view tree can hold the views longer than this instance lives, so they are taken out of it
// here.
NativePageInstance::~NativePageInstance() {
  for (auto& [ref, made] : components_) made.component->removeFromSuperview();
}

json NativePageInstance::handleScriptRequest(json request) {
  // The one way the page's script reaches components and modules: nothing they throw may
  // cross the script engine, which cannot carry it and would end the app.
  try {
    // Passed by reference, and callMethod moves "args" out of it. The handlers below read only
    // "op", which stays intact.
    return serveScriptRequest(request);
  } catch (const std::exception& e) {
    SystemLog::write("native page request " + textAt(request, "op") + " failed: " + e.what());
  } catch (...) {
    SystemLog::write("native page request " + textAt(request, "op") + " failed");
  }
  // The cause goes to the log only; the page gets the same fixed text for whatever was thrown.
  return failure("unexpected error");
}

json NativePageInstance::serveScriptRequest(json& request) {
  if (!request.is_object()) return failure("a request is an object");
  const std::string op = textAt(request, "op");
  const std::string ref = textAt(request, "ref");
  if (op == "viewport") {
    // A missing width reads as 0. One of another type, such as a string, makes value() throw,
    // which ends as "unexpected error".
    setViewportWidth(request.value("width", 0.0));
    return answer();
  }
  if (op == "create") return create(request);
  if (op == "callModule") return callMethod(request, true);
  auto found = components_.find(ref);
  // The operation is checked before the ref, so {"op": "fly"} is reported as an unknown request
  // and not as a missing component.
  if (op.empty() || !(op == "updateAttributes" || op == "updateStyles" || op == "addEvent" || op == "removeEvent" ||
                      op == "remove" || op == "callComponent"))
    return failure("unknown request \"" + op + "\"");
  if (found == components_.end()) return failure("no component \"" + ref + "\"");
  // A copy of the pointer, so the component outlives its hook even if the hook causes its removal
  // from the map.
  auto component = found->second.component;
  // A missing "attributes" or "styles" becomes an empty object; the hook still runs.
  if (op == "updateAttributes") component->pageUpdatesAttributes(request.value("attributes", json::object()));
  else if (op == "updateStyles") component->pageUpdatesStyles(request.value("styles", json::object()));
  else if (op == "addEvent") component->pageAddsEvent(textAt(request, "event"));
  else if (op == "removeEvent") component->pageRemovesEvent(textAt(request, "event"));
  else if (op == "remove") return remove(ref);
  else return callMethod(request, false);
  return answer();
}

// Every refusal comes before the new component is stored, so a failed check leaves the page's
// components as they were.
json NativePageInstance::create(const json& request) {
  const std::string ref = textAt(request, "ref");
  const std::string type = textAt(request, "type");
  if (ref.empty()) return failure("a component needs a ref");
  if (components_.contains(ref)) return failure("a component \"" + ref + "\" exists");
  auto className = NativePageEngine::shared().componentClass(type);
  if (!className) return failure("no component type \"" + type + "\"");
  std::shared_ptr<WXComponent> parent;
  // Absent or null means a top-level component. A parent that is not a string, such as 5, reads as
  // "" and is refused.
  if (request.contains("parent") && !request["parent"].is_null()) {
    parent = component(textAt(request, "parent"));
    if (!parent) return failure("no parent component \"" + textAt(request, "parent") + "\"");
  }
  auto component = std::dynamic_pointer_cast<WXComponent>(ClassTable::shared().create(*className));
  if (!component) return failure("component type \"" + type + "\" makes no component");
  std::vector<std::string> events;
  if (request.contains("events") && request["events"].is_array())
    for (const auto& e : request["events"])
      if (e.is_string()) events.push_back(e.get<std::string>());
  const json styles = request.value("styles", json::object());
  const json attributes = request.value("attributes", json::object());
  // The event list is left empty on purpose: initWithRef would record the names without calling
  // addEvent, while pageAddsEvent below does both.
  component->initWithRef(ref, type, styles.is_object() ? styles : json::object(),
                         attributes.is_object() ? attributes : json::object(), {}, weakAs<WXSDKInstance>());
  // Stored before the listeners and the view, so component(ref) already finds it while those hooks
  // run.
  components_[ref] = Made{component, *className};
  // Listening starts before the view is built, so events fired while building reach the page.
  for (const auto& e : events) component->pageAddsEvent(e);
  auto view = component->view();
  // -1 means append, and it also stands in for an index that is missing or not an integer.
  const int64_t index = request.contains("index") && request["index"].is_number_integer() ? request["index"].get<int64_t>() : -1;
  if (parent) {
    parent->addSubcomponent(component, index);
    announceCallouts(*parent);
  } else if (auto root = rootView(); root && view) {
    root->addSubview(view);
  }
  // Last, once the view has its frame and, where there is a parent or root view, its place in the
  // tree.
  component->layoutDidFinish();
  return answer(ref);
}

void NativePageInstance::announceCallouts(const WXComponent& parent) {
  // Custom map callouts are the children of a "cover-view" in the slot "callout": maps hear
  // of them again whenever one is added.
  const json& attributes = parent.attributes();
  // A missing "slot" reads as null, which does not equal "callout".
  if (parent.type() != "cover-view" || !attributes.is_object() || attributes.value("slot", json()) != "callout") return;
  // The whole list of children is sent, not just the new one: adding a second callout posts both.
  NSArray::Items items(parent.subcomponents().begin(), parent.subcomponents().end());
  NSNotificationCenter::defaultCenter().postNotificationName(kCustomCalloutUpdateNotification, NSArray::arrayWithItems(items));
}

json NativePageInstance::remove(const std::string& ref) {
  auto component = this->component(ref);
  if (!component) return failure("no component \"" + ref + "\"");
  // forget works downwards only, so the link from the surviving parent is cut here.
  if (auto parent = component->supercomponent()) parent->removeSubcomponent(*component);
  forget(component);
  return answer();
}

// Children go first, and the loop runs over a copy of the list so a hook that changes it cannot
// upset the iteration. The caller must hold its own pointer, not pass the map's entry, because the
// erase at the end destroys that entry.
void NativePageInstance::forget(const std::shared_ptr<WXComponent>& component) {
  for (const auto& child : std::vector<std::shared_ptr<WXComponent>>(component->subcomponents())) forget(child);
  component->removeFromSuperview();
  // isViewLoaded is asked first because view() would build a view just to unload it.
  if (component->isViewLoaded() && component->view()) component->viewDidUnload();
  components_.erase(component->ref());
}

void NativePageInstance::removeAllComponents() {
  // Collected before removal, since forget erases from the map being walked. Top-level components
  // are enough: forget reaches their children.
  std::vector<std::shared_ptr<WXComponent>> tops;
  for (const auto& [ref, made] : components_)
    if (!made.component->supercomponent()) tops.push_back(made.component);
  for (const auto& top : tops) forget(top);
}

std::shared_ptr<WXComponent> NativePageInstance::component(const std::string& ref) const {
  auto found = components_.find(ref);
  return found == components_.end() ? nullptr : found->second.component;
}

// One object per name for the life of the instance, so a module keeps its state between calls.
// className is set only when an object is returned.
std::shared_ptr<NSObject> NativePageInstance::moduleNamed(const std::string& name, std::string& className) {
  if (auto found = modules_.find(name); found != modules_.end()) {
    className = found->second.className;
    return found->second.object;
  }
  auto registered = NativePageEngine::shared().moduleClass(name);
  if (!registered) return nullptr;
  auto object = ClassTable::shared().create(*registered);
  if (!object) return nullptr;
  // The module gets a weak reference: the instance owns it, and a strong one back would keep both
  // alive for good.
  if (auto module = std::dynamic_pointer_cast<WXModuleProtocol>(object)) module->setWeexInstance(weakAs<WXSDKInstance>());
  className = *registered;
  modules_[name] = Module{object, className};
  return object;
}

json NativePageInstance::callMethod(json& request, bool onModule) {
  const std::string method = textAt(request, "method");
  std::string className;
  std::shared_ptr<NSObject> target;
  if (onModule) {
    target = moduleNamed(textAt(request, "module"), className);
    if (!target) return failure("no module \"" + textAt(request, "module") + "\"");
  } else {
    // at() does not throw here: serveScriptRequest has already found this ref.
    const auto& made = components_.at(textAt(request, "ref"));
    target = made.component;
    className = made.className;
  }
  // The page gives the bare name; "echo" finds the method exported as "echo::".
  auto found = WXExportedMethods::find(className, method);
  if (!found) return failure("no method \"" + method + "\"");
  auto self = target;  // the method may remove its own component
  // Moved, not copied: a page's argument may be a list of a hundred thousand markers.
  const auto args = request.find("args");
  auto value = WXExportedMethods::invoke(className, *self, *found,
                                         methodCall(args != request.end() ? std::move(*args) : json::array()));
  if (!value) return failure("no method \"" + method + "\"");
  return answer(*value);
}

WXMethodCall NativePageInstance::methodCall(json&& arguments) {
  WXMethodCall call;
  if (!arguments.is_array()) return call;
  for (auto& a : arguments) {
    // Only an object with this single key and a string value counts as a callback; with a second
    // key it stays plain data. From ["hi", {"__vexoCallback": "c1"}] come the arguments ["hi",
    // null] and a callback for "c1". The null keeps later arguments in position. With several
    // markers, the last one becomes the callback.
    if (a.is_object() && a.size() == 1 && a.contains(kCallbackMarker) && a[kCallbackMarker].is_string()) {
      call.callback = makeCallback(a[kCallbackMarker].get<std::string>());
      call.arguments.push_back(nullptr);
    } else {
      call.arguments.push_back(std::move(a));
    }
  }
  return call;
}

WXModuleKeepAliveCallback NativePageInstance::makeCallback(const std::string& callbackId) {
  // Shared, because copies of the returned function must agree on whether the callback is used up.
  auto spent = std::make_shared<bool>(false);
  return [weak = weakAs<NativePageInstance>(), callbackId, spent](const json& result, bool keepAlive) {
    if (*spent) return;  // a callback answered without keep-alive answers no more
    if (!keepAlive) *spent = true;
    if (auto self = weak.lock()) self->toPage("__callback", json::array({callbackId, result, keepAlive}));
  };
}

// Does not check for listeners; WXComponent::fireEvent has done that before calling.
void NativePageInstance::deliverEvent(const std::string& ref, const std::string& name, const json& params) {
  toPage("__event", json::array({ref, name, params}));
}

void NativePageInstance::toPage(const std::string& name, json arguments) {
  // On a later turn, as the engine's own thread would hand it over.
  DispatchQueue::main()->async([weak = weakAs<NativePageInstance>(), name, arguments = std::move(arguments)] {
    // The instance and its sink are looked up at delivery. If either is gone by then, the call is
    // dropped.
    auto self = weak.lock();
    if (self && self->scriptSink_) self->scriptSink_(name, arguments);
  });
}
