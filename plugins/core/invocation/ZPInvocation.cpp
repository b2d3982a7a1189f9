/*
 * Lets page script create native objects, call methods on them by name and implement protocols
 * with callbacks. Scripts hold string keys instead of pointers: objTable_ maps a key to its
 * object, and a call looks the object up, builds an NSInvocation from the selector's signature,
 * runs it and turns the result into JSON. Actions that do any work first ask frameCanInvocate()
 * about the current page. Web views are also indexed by page in fastFrameIndexs_, so that a close
 * notification drops them. mutex_ guards both tables and the subscription flag, and invocations
 * run outside it.
 */
#include "plugins/core/invocation/ZPInvocation.h"

#include <cctype>

#include <ffi.h>

#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/FoundationClasses.h"
#include "platform/runtime/NSInvocation.h"
#include "platform/runtime/NSMethodSignature.h"
#include "platform/runtime/NSString.h"
#include "platform/runtime/ObjCClassBuilder.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/ui/UIView.h"
#include "plugins/core/invocation/JSImplements.h"
#include "plugins/core/invocation/ZPFFIArgument.h"
#include "plugins/core/invocation/ZPInvocationUIClasses.h"
#include "plugins/core/invocation/ZPStruct.h"

using nlohmann::json;

namespace {
// A function-local static is ready whenever the first bridge asks for it, and sharing it keeps the
// generated keys of two bridges distinct.
std::atomic<int64_t>& keyCounter() {  // shared by every bridge of the process
  static std::atomic<int64_t> counter{0};
  return counter;
}

const json& slot(const ZPMethod& m, size_t i) { return m.getArgumentAtIndex(i); }
// A slot of another type reads as "", so it goes through the ordinary lookup instead of throwing
// from get().
std::string text(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }
std::string answer(const json& value) { return ZPPlugin::resultWithJSON(value); }
std::string null() { return ZPPlugin::resultWithNull(); }
// A slot that is not an array iterates as no entries; the static gives the returned reference
// something that outlives the call.
const json& argumentList(const json& v) {
  static const json empty = json::array();
  return v.is_array() ? v : empty;
}
}  // namespace

ZPInvocation::~ZPInvocation() {
  // The flag is copied under the lock and the notification centre is called after its release, so
  // mutex_ is not held while other code runs.
  bool observing;
  {
    std::lock_guard lock(mutex_);
    observing = observerFrameClose_;
  }
  if (observing) NSNotificationCenter::defaultCenter().removeObserver(this);
}

// ---- the table ----------------------------------------------------------------------

bool ZPInvocation::frameCanInvocate() const {
  // Without an app, or in one that is not quickrun, no page check applies. Otherwise there must be
  // a current frame and its address must start with "file:".
  auto app = appContext();
  if (!app || !app->isQuickrun()) return true;
  auto frame = JSFrameContext();
  return frame && frame->webEngine().pageurl().starts_with("file:");
}

// Puts an object into the table and returns its key. The result is empty for a null object or a
// refused page, and callers turn that into a null answer.
std::optional<std::string> ZPInvocation::__trackObject(std::shared_ptr<NSObject> object, std::optional<std::string> key) {
  if (!object || !frameCanInvocate()) return std::nullopt;
  // Generated keys run native_1, native_2 and so on. A key from the caller is used as it stands
  // and replaces the object already stored under it.
  std::string k = key ? *key : "native_" + std::to_string(++keyCounter());
  std::lock_guard lock(mutex_);
  objTable_[k] = std::move(object);
  return k;
}

void ZPInvocation::trackFrameObject(const std::string& key, const std::shared_ptr<NSObject>& frame) {
  if (key.empty() || !frame) return;
  bool subscribe = false;
  {
    std::lock_guard lock(mutex_);
    fastFrameIndexs_[key] = frame;
    // Test and set happen under one lock, so of several threads arriving together just one goes on
    // to subscribe.
    subscribe = !observerFrameClose_;
    observerFrameClose_ = true;
  }
  if (!subscribe) return;
  // The handler holds the bridge weakly; a strong pointer would keep it alive while subscribed,
  // and the destructor that unsubscribes would not run.
  std::weak_ptr<ZPInvocation> weak = weakAs<ZPInvocation>();
  NSNotificationCenter::defaultCenter().addObserver(this, QLRCoreAppFrameDidCloseNotificationKey, [weak](const NSNotification& n) {
    if (auto self = weak.lock()) self->doFrameClose(n.object.get());
  });
}

// Drops the tracked web views of a closed page. One page can have several entries, because each
// request for its web view is tracked under a new key.
void ZPInvocation::doFrameClose(const NSObject* frame) {
  if (!frame) return;
  std::lock_guard lock(mutex_);
  for (auto it = fastFrameIndexs_.begin(); it != fastFrameIndexs_.end();) {
    auto indexed = it->second.lock();
    if (!indexed || indexed.get() == frame) {  // a frame that is gone has closed
      objTable_.erase(it->first);
      // erase() returns the next entry, which is why the loop header has no increment. A key the
      // script has already released is simply absent from objTable_.
      it = fastFrameIndexs_.erase(it);
    } else {
      ++it;
    }
  }
}

// Hands out shared ownership, so the object survives a __release() on another thread while a call
// on it is running.
std::shared_ptr<NSObject> ZPInvocation::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = objTable_.find(key);
  return it == objTable_.end() ? nullptr : it->second;
}

size_t ZPInvocation::objectCount() const {
  std::lock_guard lock(mutex_);
  return objTable_.size();
}

json ZPInvocation::toJsBaseType(json value) { return json{{"type", "basic"}, {"value", std::move(value)}}; }

json ZPInvocation::toJsObjectType(const std::shared_ptr<NSObject>& object) {
  // Each call makes a new key: an object returned twice has two entries, and releasing one leaves
  // the other holding it.
  auto key = __trackObject(object);
  if (!key) return nullptr;
  return json{{"type", "object"}, {"className", fixClassName(objc::classNameOf(*object))}, {"value", *key}};
}

// Class clusters report private concrete classes at run time. Scripts see the public name instead,
// so "__NSArrayM" becomes "NSMutableArray"; names not in the map pass through unchanged.
std::string ZPInvocation::fixClassName(const std::string& className) {
  static const std::map<std::string, std::string> names = {
      {"__NSArrayM", "NSMutableArray"},       {"__NSArray0", "NSArray"},
      {"__NSDictionary0", "NSDictionary"},    {"__NSDictionaryM", "NSMutableDictionary"},
      {"_NSZeroData", "NSData"},              {"NSConcreteMutableData", "NSMutableData"},
      {"_UIConcretePasteboard", "UIPasteboard"}, {"__NSConcreteUUID", "NSUUID"},
  };
  auto it = names.find(className);
  return it == names.end() ? className : it->second;
}

json ZPInvocation::getMethodList(const std::string& className, bool classMethods) {
  json list = json::array();
  for (const auto& name : classMethods ? objc::classMethodList(className) : objc::instanceMethodList(className))
    if (!name.empty() && name[0] != '_' && name[0] != '.') list.push_back(name);
  return list;
}

// ---- actions --------------------------------------------------------------------------

ZPSyncResult ZPInvocation::import(const ZPMethod& command) {
  if (!frameCanInvocate() || !slot(command, 0).is_string()) return null();
  std::string name = text(slot(command, 0));
  // An unknown class is answered with {}, while a name that is not a string gives null, so the
  // script can tell the two apart.
  if (!ClassTable::shared().contains(name)) return answer(json::object());
  return answer(json{{"InstanceMethod", getMethodList(name, false)}, {"ClassMethod", getMethodList(name, true)}});
}

ZPSyncResult ZPInvocation::__inheritList(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  auto chain = objc::superclassChain(text(slot(command, 0)));
  if (chain.empty()) return null();
  return resultWithArray(json(chain));
}

ZPSyncResult ZPInvocation::__newObject(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  std::string name = text(slot(command, 0));
  auto object = ClassTable::shared().create(name);
  if (object && objc::respondsToSelector(*object, "init")) {
    auto signature = objc::methodSignatureForSelector(*object, "init");
    if (auto inv = NSInvocation::invocationWithMethodSignature(signature)) {
      inv->setTarget(object);
      inv->setSelector("init");
      try {
        inv->invoke();
        // init may return another object than its target, and that one is tracked. A null from
        // init, like an exception, ends in the null answer below.
        object = inv->returnValue().object;
      } catch (const std::exception& e) {
        SystemLog::write(e.what());
        object = nullptr;
      }
    }
  }
  auto key = __trackObject(object);
  if (!key) return null();
  // className repeats the name the script asked for, which can differ from the class of the object
  // that init returned.
  return answer(json{{"type", "object"}, {"className", name}, {"value", *key}});
}

ZPSyncResult ZPInvocation::__Instance(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  const auto& key = slot(command, 0);
  if (!key.is_string()) return std::nullopt;
  // Stored under the script's own key, replacing what was there. An unknown class leaves the table
  // unchanged, and the script gets the same empty result.
  if (auto object = ClassTable::shared().create(text(slot(command, 1)))) __trackObject(object, key.get<std::string>());
  return std::nullopt;
}

// Common part of invoke() and __execStatic(), which differ in where the signature comes from and
// in what they make of an exception. Null means that the class or signature was not found or that
// the method threw; {} stands for a method without a return value.
json ZPInvocation::callClassMethod(const ZPMethod& command, bool metaSignature, bool& raised) {
  raised = false;
  std::string className = text(slot(command, 0));
  std::string selector = text(slot(command, 1));
  auto cls = objc::getClass(className);
  if (!cls) return nullptr;
  auto signature = metaSignature ? objc::methodSignature(className, true, selector)
                                 : objc::methodSignatureForSelector(*cls, selector);
  if (!signature) return nullptr;
  NSInvocation inv(signature);
  inv.setTarget(cls);
  inv.setSelector(selector);
  inv.retainArguments();
  __setArgument(argumentList(slot(command, 2)), inv);
  try {
    inv.invoke();
  } catch (const std::exception& e) {
    SystemLog::write(e.what());
    raised = true;
    return nullptr;
  }
  if (signature->methodReturnLength() > 0) return __getReturnInvocation(inv);
  return json::object();
}

ZPSyncResult ZPInvocation::invoke(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  bool raised = false;
  json value = callClassMethod(command, false, raised);
  // An exception gives an empty result here, whereas a failed lookup is answered with null.
  if (raised) return std::nullopt;
  return answer(value);
}

ZPSyncResult ZPInvocation::__execStatic(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  bool raised = false;
  // The raised flag is not consulted: an exception is answered with null, just as a failed lookup
  // is.
  return answer(callClassMethod(command, true, raised));
}

// Calls a selector on a tracked object. Null covers an unknown key, a missing signature, an
// exception from the direct call and a method without a return value; {} means the object does not
// respond to the selector. This differs from callClassMethod(), where {} marks a method that
// returns nothing.
json ZPInvocation::__object(const std::string& key, const std::string& selector, const json& args) {
  auto object = objectForKey(key);
  if (!object) return nullptr;
  if (!objc::respondsToSelector(*object, selector)) return json::object();
  auto signature = objc::methodSignatureForSelector(*object, selector);
  if (!signature) return nullptr;
  // Shared ownership lets the main-thread block below keep the invocation after this method has
  // returned.
  auto inv = std::make_shared<NSInvocation>(signature);
  inv->setTarget(object);
  inv->setSelector(selector);
  if (!args.empty()) {
    inv->retainArguments();
    __setArgument(args, *inv);
  }
  if (JLDeviceOSInfo::systemVersion() == 1 && objc::classNameOf(*object).starts_with("UIAlertView")) {
    // Old systems show alert views from the main queue; the answer cannot carry the result.
    QLRCore::runInMainThread([inv] {
      // Caught inside the block, because a try around runInMainThread() would not cover a block
      // that runs later on another thread.
      try {
        inv->invoke();
      } catch (const std::exception& e) {
        SystemLog::write(e.what());
      }
    });
  } else {
    try {
      inv->invoke();
    } catch (const std::exception& e) {
      SystemLog::write(e.what());
      return nullptr;
    }
  }
  if (signature->methodReturnLength() > 0) return __getReturnInvocation(*inv);
  return nullptr;
}

ZPSyncResult ZPInvocation::__exec(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  return answer(__object(text(slot(command, 0)), text(slot(command, 1)), argumentList(slot(command, 2))));
}

ZPSyncResult ZPInvocation::__vexoSetAttribute(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  // "set", the name with its first letter in upper case, ":"; an empty name gives "set:".
  std::string name = text(slot(command, 1));
  // "title" becomes "setTitle:". The cast is needed because toupper() is undefined for a negative
  // char, as bytes of non-ASCII text can be.
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  const std::string selector = "set" + name + ":";
  return answer(__object(text(slot(command, 0)), selector, argumentList(slot(command, 2))));
}

ZPSyncResult ZPInvocation::__vexoGetAttribute(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  // The name is used as the selector unchanged, and the empty list makes __object() skip the
  // argument step.
  return answer(__object(text(slot(command, 0)), text(slot(command, 1)), json::array()));
}

// Gives the script an object whose protocol methods are forwarded to a callback. The first call
// for a key creates it with the callback from slot 3; later calls with that key keep the first
// callback and only add protocols and selectors.
ZPSyncResult ZPInvocation::implements(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  const auto& keySlot = slot(command, 0);
  if (!keySlot.is_string()) return null();
  std::string key = keySlot.get<std::string>();
  auto existing = objectForKey(key);
  if (!existing) {
    auto object = std::make_shared<JSImplements>();
    object->setBridge(weakAs<ZPInvocation>());
    object->setCallbackID(ZPMethod{json::array({slot(command, 3)}), {}}.callbackId());
    if (!__trackObject(object, key)) return null();
  } else if (!std::dynamic_pointer_cast<JSImplements>(existing)) {
    return null();  // the key names another kind of object, which cannot forward
  }
  std::string protocol = text(slot(command, 1));
  // Protocols and methods are added to the class, which JSImplements objects share, so what one
  // object adds is there for the others too. The checks here and in the loop avoid adding anything
  // twice.
  if (objc::protocolExists(protocol) && !objc::conformsToProtocol("JSImplements", protocol))
    objc::addProtocol("JSImplements", protocol);
  for (const auto& entry : argumentList(slot(command, 2))) {
    if (!entry.is_string()) continue;
    std::string selector = entry.get<std::string>();
    // A selector that is already present keeps the types it was first added with, even if this
    // protocol describes it differently.
    if (objc::findMethod("JSImplements", false, selector)) continue;
    auto description = objc::protocolMethodDescription(protocol, selector, false, true);
    if (!description) description = objc::protocolMethodDescription(protocol, selector, true, true);
    // Without a description the types fall back to "v@:@": a void method taking self, the selector
    // and one object. forwardInvocation() reads its arguments by this encoding.
    objc::addMethod("JSImplements", selector, description ? description->types : "v@:@", &JSImplements::forwardInvocation);
  }
  return answer(json{{"type", "object"}, {"className", "JSImplements"}, {"value", key}});
}

ZPSyncResult ZPInvocation::currentWebview(const ZPMethod&) {
  if (!frameCanInvocate()) return null();
  return answer(webviewObject(JSFrameContext()));
}

ZPSyncResult ZPInvocation::getWebviewById(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  auto app = appContext();
  auto frame = app ? app->frameWithId(text(slot(command, 0))) : nullptr;
  // A closed page is treated like an unknown id, and both are answered with null.
  if (frame && frame->isClosed()) frame = nullptr;
  return answer(webviewObject(frame));
}

json ZPInvocation::webviewObject(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  std::shared_ptr<NSObject> webview = frame ? frame->webEngine().webview() : nullptr;
  // Tracking comes first because the page index needs the key. Asking again for the same view
  // gives a new key and a new index entry.
  auto key = webview ? __trackObject(webview) : std::nullopt;
  if (!key) return nullptr;
  // Indexed by its page, which owns the engine and so the view: it leaves when the page closes.
  trackFrameObject(*key, frame);
  return json{{"type", "object"}, {"className", objc::classNameOf(*webview)}, {"value", *key}};
}

ZPSyncResult ZPInvocation::__release(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  std::lock_guard lock(mutex_);
  // An unknown key erases nothing and gets the same reply. The index entry of a web view stays
  // behind until doFrameClose() next runs, which copes with the missing object.
  objTable_.erase(text(slot(command, 0)));
  return null();
}

// Converts the script's typed values to libffi arguments and prepares a void call interface for
// them. Entries of an unknown type or with a refused value are left out, so later ones move up.
ZPSyncResult ZPInvocation::__execCFunction(const ZPMethod& command) {
  if (!frameCanInvocate()) return null();
  std::vector<std::shared_ptr<ZPFFIArgument>> arguments;
  std::vector<ffi_type*> types;
  for (const auto& entry : argumentList(slot(command, 1))) {
    if (!entry.is_object()) continue;
    std::string type = entry.contains("type") ? text(entry["type"]) : std::string();
    json value = entry.contains("value") ? entry["value"] : json();
    auto argument = std::make_shared<ZPFFIArgument>();
    ZPFFIValue converted;
    if (type == "object") {
      argument->setTypeEncoding('@');
      // An unknown key yields a null object, which fromValue() stores as a null pointer, the same
      // as type "null".
      converted.object = objectForKey(text(value));
    } else if (type == "string") {
      argument->setTypeEncoding('@');
      converted.object = NSString::stringWithString(text(value));
    } else if (type == "null") {
      argument->setTypeEncoding('@');
    } else if (type == "number" || type == "boolean") {
      // Numbers and booleans are passed as 32-bit integers, so 3.9 is stored as 3.
      argument->setTypeEncoding('i');
      converted.json = value;
    } else {
      continue;
    }
    if (!argument->fromValue(converted)) continue;
    // Added only after a successful conversion, which keeps types and arguments equal in length
    // and order.
    types.push_back(argument->ffi_type());
    arguments.push_back(std::move(argument));
  }
  ffi_cif cif;
  // The prepared interface keeps the pointer types.data(), so the vector must stay unchanged for
  // as long as cif is used.
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), &ffi_type_void, types.data()) != FFI_OK)
    SystemLog::write("cannot prepare the call interface");
  return null();  // no function is called
}

ZPSyncResult ZPInvocation::__loadDylib(const ZPMethod&) {
  if (!frameCanInvocate()) return null();
  return null();
}

ZPSyncResult ZPInvocation::getAttribute(const ZPMethod&) { return std::nullopt; }
ZPSyncResult ZPInvocation::setAttribute(const ZPMethod&) { return std::nullopt; }

// ---- registration ---------------------------------------------------------------------

void registerZPInvocation(ClassTable& table) {
  registerFoundationClasses(table);
  registerInvocationUIClasses(table);
  // These strings are the names used for lookup at run time: implements() adds methods to
  // "JSImplements" by this very name, so the two have to match. A new action needs its own entry
  // in the list below as well as its method.
  table.add<ZPStruct>("ZPStruct", "NSObject");
  table.add<JSImplements>("JSImplements", "NSObject");
  using Z = ZPInvocation;
  table.add<ZPInvocation>("ZPInvocation", "ZPPlugin")
      .method("import:", &Z::import)
      .method("__inheritList:", &Z::__inheritList)
      .method("__newObject:", &Z::__newObject)
      .method("__Instance:", &Z::__Instance)
      .method("invoke:", &Z::invoke)
      .method("__execStatic:", &Z::__execStatic)
      .method("__exec:", &Z::__exec)
      .method("__vexoSetAttribute:", &Z::__vexoSetAttribute)
      .method("__vexoGetAttribute:", &Z::__vexoGetAttribute)
      .method("implements:", &Z::implements)
      .method("currentWebview:", &Z::currentWebview)
      .method("getWebviewById:", &Z::getWebviewById)
      .method("__release:", &Z::__release)
      .method("__execCFunction:", &Z::__execCFunction)
      .method("__loadDylib:", &Z::__loadDylib)
      .method("getAttribute:", &Z::getAttribute)
      .method("setAttribute:", &Z::setAttribute);
}
