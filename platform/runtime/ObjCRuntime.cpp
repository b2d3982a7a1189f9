/*
 * Answers questions about classes, methods and protocols by name. Classes and methods live in the
 * shared ClassTable, while class objects, protocols and conformances live in one process-wide
 * state behind a single mutex. Calls that take an object first reduce it to a class name and a
 * flag that picks class or instance methods, then go through findMethod. A protocol must be
 * registered, and the class known to the table, before addProtocol can join them. ClassTable is
 * not called while the mutex is held, which keeps the two from nesting.
 */
#include "platform/runtime/ObjCRuntime.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/runtime/NSMethodSignature.h"

namespace {
struct ProtocolInfo {
  std::vector<ObjCMethodDescription> required;
  std::vector<ObjCMethodDescription> optional;
};

// The maps use std::less<> so that a string_view can be looked up without building a string first.
struct RuntimeState {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<ObjCClass>, std::less<>> classes;      // guarded by mutex
  std::map<std::string, std::shared_ptr<ObjCClass>, std::less<>> metaClasses;  // guarded by mutex
  std::map<std::string, ProtocolInfo, std::less<>> protocols;                  // guarded by mutex
  std::map<std::string, std::set<std::string>, std::less<>> conformances;      // guarded by mutex
};

// Built on first use, so it is ready even for calls made during static initialisation; the
// language makes that first construction thread-safe.
RuntimeState& state() {
  static RuntimeState s;
  return s;
}

// Creates the object on the first request and returns the same one afterwards. The map keeps a
// reference, so the pointer stays valid and can be compared for identity. A name unknown to
// ClassTable gives null and leaves no entry.
std::shared_ptr<ObjCClass> classObject(std::string_view name, bool meta) {
  if (!ClassTable::shared().contains(name)) return nullptr;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto& map = meta ? s.metaClasses : s.classes;
  auto it = map.find(name);
  if (it == map.end()) it = map.emplace(std::string(name), std::make_shared<ObjCClass>(std::string(name), meta)).first;
  return it->second;
}
}  // namespace

namespace objc {
std::shared_ptr<ObjCClass> getClass(std::string_view name) { return classObject(name, false); }
std::shared_ptr<ObjCClass> getMetaClass(std::string_view name) { return classObject(name, true); }

std::string classNameOf(const NSObject& object) {
  // A class object answers with the name it stands for, so the result alone does not tell a class
  // from an instance of it.
  if (auto* cls = dynamic_cast<const ObjCClass*>(&object)) return cls->name();
  return ClassTable::shared().classNameOf(object);
}

std::vector<std::string> superclassChain(std::string_view className) {
  std::vector<std::string> chain;
  auto info = ClassTable::shared().lookup(className);
  // The cap ends the walk if superclass names form a loop. A superclass that is named but not
  // registered also ends it, with the chain so far returned.
  while (info && chain.size() < 256) {
    chain.push_back(info->name);
    if (info->superclassName.empty()) break;
    info = ClassTable::shared().lookup(info->superclassName);
  }
  return chain;
}

std::vector<std::string> instanceMethodList(std::string_view className) {
  auto info = ClassTable::shared().lookup(className);
  return info ? info->methodOrder : std::vector<std::string>{};
}

std::vector<std::string> classMethodList(std::string_view className) {
  auto info = ClassTable::shared().lookup(className);
  return info ? info->classMethodOrder : std::vector<std::string>{};
}

std::optional<MethodEntry> findMethod(std::string_view className, bool meta, std::string_view selector) {
  auto& table = ClassTable::shared();
  return meta ? table.classMethod(className, selector) : table.instanceMethod(className, selector);
}

std::shared_ptr<NSMethodSignature> methodSignature(std::string_view className, bool meta, std::string_view selector) {
  auto entry = findMethod(className, meta, selector);
  // A method needs both an encoding and an invoker to be called through an invocation. One
  // registered without them gives null here although respondsToSelector still says true.
  if (!entry || entry->typeEncoding.empty() || !entry->invoker) return nullptr;
  return NSMethodSignature::signatureWithObjCTypes(entry->typeEncoding);
}

std::shared_ptr<NSMethodSignature> methodSignatureForSelector(const NSObject& object, std::string_view selector) {
  // A class object is asked for class methods: for the class object of NSArray, "array" is looked
  // up with meta true and gives "@#:".
  if (auto* cls = dynamic_cast<const ObjCClass*>(&object)) return methodSignature(cls->name(), !cls->isMetaClass(), selector);
  return methodSignature(ClassTable::shared().classNameOf(object), false, selector);
}

bool respondsToSelector(const NSObject& object, std::string_view selector) {
  if (auto* cls = dynamic_cast<const ObjCClass*>(&object)) return findMethod(cls->name(), !cls->isMetaClass(), selector).has_value();
  return findMethod(ClassTable::shared().classNameOf(object), false, selector).has_value();
}

bool addMethod(const std::string& className, const std::string& selector, const std::string& types, MethodInvoker imp) {
  auto& table = ClassTable::shared();
  auto info = table.lookup(className);
  // Only the class's own methods are checked, so a selector that is merely inherited can still be
  // added and thereby overridden.
  if (!info || info->instanceMethods.contains(selector)) return false;
  // The typed function stays empty, as for rawMethod in ObjCClassBuilder: the method is reached
  // through its invoker.
  MethodEntry entry{selector, typeid(void), {}};
  entry.typeEncoding = types;
  entry.invoker = std::move(imp);
  table.addInstanceMethod(className, std::move(entry));
  return true;
}

void registerProtocol(const std::string& name, std::vector<ObjCMethodDescription> requiredInstance,
                      std::vector<ObjCMethodDescription> optionalInstance) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The index operator creates the protocol on first registration. Later registrations append, and
  // since lookup takes the first match, repeating a selector does not replace its earlier
  // description.
  auto& info = s.protocols[name];
  for (auto& m : requiredInstance) info.required.push_back(std::move(m));
  for (auto& m : optionalInstance) info.optional.push_back(std::move(m));
}

bool protocolExists(std::string_view name) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.protocols.find(name) != s.protocols.end();
}

std::optional<ObjCMethodDescription> protocolMethodDescription(std::string_view protocol, std::string_view selector,
                                                               bool isRequired, bool isInstance) {
  if (!isInstance) return std::nullopt;  // protocols here declare instance methods only
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.protocols.find(protocol);
  if (it == s.protocols.end()) return std::nullopt;
  // Only the requested list is searched: an optional method asked for as required is not found.
  for (const auto& m : isRequired ? it->second.required : it->second.optional)
    if (m.name == selector) return m;
  return std::nullopt;
}

bool addProtocol(const std::string& className, const std::string& protocol) {
  // Both checks come before the lock because protocolExists takes the same mutex, which is not
  // recursive; calling it with the lock held would deadlock.
  if (!protocolExists(protocol) || !ClassTable::shared().contains(className)) return false;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // False also when the class itself already has the protocol; a conformance inherited from a
  // superclass does not count as a duplicate.
  return s.conformances[className].insert(protocol).second;
}

bool conformsToProtocol(std::string_view className, std::string_view protocol) {
  // The chain is collected before locking. Conformance is stored only under the class that
  // declared it, so a subclass finds it by walking up.
  auto chain = superclassChain(className);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  for (const auto& name : chain) {
    auto it = s.conformances.find(name);
    if (it != s.conformances.end() && it->second.contains(std::string(protocol))) return true;
  }
  return false;
}
}  // namespace objc
