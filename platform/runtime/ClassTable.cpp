/*
 * Keeps classes and their methods in maps keyed by name, under one reader-writer lock:
 * registration takes it exclusively, lookups share it and hand out copies or shared entries that
 * outlive it. Superclasses are stored as names and resolved during the walk, so a class may be
 * registered before its superclass. A send to an object goes from its C++ type to a class name,
 * then up the chain to the nearest class that has the selector.
 */
#include "platform/runtime/ClassTable.h"

#include <mutex>

ClassTable& ClassTable::shared() {
  static ClassTable table;
  return table;
}

void ClassTable::addClass(ClassInfo info, std::type_index type) {
  std::unique_lock lock(mutex_);
  // When one C++ type is registered under two names, the later name is the one `classNameOf`
  // answers.
  typeNames_.insert_or_assign(type, info.name);
  auto it = classes_.find(info.name);
  if (it != classes_.end()) {
    // Re-registration keeps methods added by categories.
    it->second.superclassName = std::move(info.superclassName);
    // This also undoes an earlier `setFactory`, so a custom factory has to be set after the class
    // is added.
    it->second.factory = std::move(info.factory);
    return;
  }
  std::string name = info.name;
  classes_.emplace(std::move(name), std::move(info));
}

bool ClassTable::setFactory(std::string_view name, std::function<std::shared_ptr<NSObject>()> factory) {
  std::unique_lock lock(mutex_);
  auto it = classes_.find(name);
  if (it == classes_.end()) return false;
  it->second.factory = std::move(factory);
  return true;
}

bool ClassTable::contains(std::string_view name) const {
  std::shared_lock lock(mutex_);
  return classes_.find(name) != classes_.end();
}

std::optional<ClassInfo> ClassTable::lookup(std::string_view name) const {
  std::shared_lock lock(mutex_);
  auto it = classes_.find(name);
  if (it == classes_.end()) return std::nullopt;
  return it->second;
}

std::string ClassTable::classNameOf(const NSObject& object) const {
  std::shared_lock lock(mutex_);
  // Matches the exact dynamic type: an object of an unregistered subclass gives an empty name,
  // even if its base is registered.
  auto it = typeNames_.find(std::type_index(typeid(object)));
  return it == typeNames_.end() ? std::string() : it->second;
}

bool ClassTable::isSubclassOf(std::string_view name, std::string_view ancestor) const {
  std::shared_lock lock(mutex_);
  std::string current(name);
  while (!current.empty()) {
    // Compared before the lookup, so a name counts as its own subclass, and an ancestor that is
    // named but not registered still matches.
    if (current == ancestor) return true;
    auto it = classes_.find(current);
    if (it == classes_.end()) return false;
    current = it->second.superclassName;
  }
  return false;
}

std::shared_ptr<NSObject> ClassTable::create(std::string_view name) const {
  // Copied so that it runs after the lock is released: a factory, or the constructor it calls, may
  // use the table itself, and one thread can't lock a `shared_mutex` twice.
  std::function<std::shared_ptr<NSObject>()> factory;
  {
    std::shared_lock lock(mutex_);
    auto it = classes_.find(name);
    if (it == classes_.end() || !it->second.factory) return nullptr;
    factory = it->second.factory;
  }
  return factory();
}

namespace {
using MethodMap = std::map<std::string, MethodRef, std::less<>>;

// Called with the table's lock held, which keeps the names the walk looks at.
template <class Classes, class Select>
MethodRef findAlongChain(const Classes& classes, std::string_view className,
                         std::string_view selector, Select select) {
  std::string_view current = className;
  while (!current.empty()) {
    auto it = classes.find(current);
    if (it == classes.end()) return nullptr;
    const MethodMap& methods = select(it->second);
    if (auto m = methods.find(selector); m != methods.end()) return m->second;
    current = it->second.superclassName;
  }
  return nullptr;
}

std::optional<MethodEntry> copied(const MethodRef& entry) {
  return entry ? std::optional<MethodEntry>(*entry) : std::nullopt;
}
}  // namespace

MethodRef ClassTable::findInstanceMethod(std::string_view className, std::string_view selector) const {
  std::shared_lock lock(mutex_);
  return findAlongChain(classes_, className, selector,
                        [](const ClassInfo& c) -> const MethodMap& { return c.instanceMethods; });
}

MethodRef ClassTable::findClassMethod(std::string_view className, std::string_view selector) const {
  std::shared_lock lock(mutex_);
  return findAlongChain(classes_, className, selector,
                        [](const ClassInfo& c) -> const MethodMap& { return c.classMethods; });
}

std::optional<MethodEntry> ClassTable::instanceMethod(std::string_view className,
                                                      std::string_view selector) const {
  return copied(findInstanceMethod(className, selector));
}

std::optional<MethodEntry> ClassTable::classMethod(std::string_view className, std::string_view selector) const {
  return copied(findClassMethod(className, selector));
}

void ClassTable::addInstanceMethod(const std::string& className, MethodEntry entry) {
  std::unique_lock lock(mutex_);
  // An unknown class gets an entry here without superclass or factory; a later `addClass` fills
  // those in and keeps the methods.
  auto& cls = classes_.try_emplace(className).first->second;
  if (cls.name.empty()) cls.name = className;
  // Checked before the insert below, so a replaced selector keeps its first place in the order.
  if (!cls.instanceMethods.contains(entry.selector)) cls.methodOrder.push_back(entry.selector);
  // Copied out because `entry`, selector included, is moved away in the same call that needs the
  // key.
  std::string selector = entry.selector;
  cls.instanceMethods.insert_or_assign(std::move(selector), std::make_shared<const MethodEntry>(std::move(entry)));
}

void ClassTable::addClassMethod(const std::string& className, MethodEntry entry) {
  std::unique_lock lock(mutex_);
  auto& cls = classes_.try_emplace(className).first->second;
  if (cls.name.empty()) cls.name = className;
  if (!cls.classMethods.contains(entry.selector)) cls.classMethodOrder.push_back(entry.selector);
  std::string selector = entry.selector;
  cls.classMethods.insert_or_assign(std::move(selector), std::make_shared<const MethodEntry>(std::move(entry)));
}

bool respondsToSelector(const NSObject& target, std::string_view selector) {
  auto& table = ClassTable::shared();
  // An object of an unregistered type has an empty class name, which ends the walk at once.
  // Signatures aren't compared here, so a typed send may still answer empty after a true.
  return table.findInstanceMethod(table.classNameOf(target), selector) != nullptr;
}

bool classRespondsToSelector(std::string_view className, std::string_view selector) {
  return ClassTable::shared().findClassMethod(className, selector) != nullptr;
}

std::string selectorFromFormat(std::string_view format, std::string_view name) {
  std::string out;
  auto pos = format.find("%@");
  if (pos == std::string_view::npos) return std::string(format);
  out.reserve(format.size() + name.size());
  // Only the first `%@` is filled: "a%@b%@:" with "x" has `pos` 1 and joins "a", "x" and "b%@:".
  out.append(format.substr(0, pos)).append(name).append(format.substr(pos + 2));
  return out;
}
