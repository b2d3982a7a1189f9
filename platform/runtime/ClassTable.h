#pragma once
// Classes by name: factories, superclass chains and methods by exact selector text.
// The core creates plugins by class name and calls their actions by selector; sub-actions
// built from formats ("JSNStorage_%@:") go through the same table.
// Registration happens at start-up; lookups may come from any thread. Registering a
// selector that a class already has replaces it, as a category does.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/runtime/NSObject.h"

class NSInvocation;

// Reads the arguments of an invocation by its encoding and writes its return value. For a
// class method `self` is the class object.
using MethodInvoker = std::function<void(NSObject& self, NSInvocation& invocation)>;

struct MethodEntry {
  std::string selector;
  std::type_index signature;  // typeid of R(NSObject&, Args...) or, for class methods, R(Args...)
  std::any implementation;    // std::function of that signature
  // Set for methods reachable by type encoding (invocations, the reflection bridge).
  std::string typeEncoding = {};
  MethodInvoker invoker = {};
};

// A registered method, shared: lookups hand it out without copying its implementation, and
// a replaced method stays valid for whoever still holds it.
using MethodRef = std::shared_ptr<const MethodEntry>;

struct ClassInfo {
  std::string name;
  std::string superclassName;  // empty for a root class
  std::function<std::shared_ptr<NSObject>()> factory;  // empty for abstract classes
  std::map<std::string, MethodRef, std::less<>> instanceMethods;
  std::map<std::string, MethodRef, std::less<>> classMethods;
  std::vector<std::string> methodOrder;  // instance selectors in registration order
  std::vector<std::string> classMethodOrder;  // class selectors in registration order
};

class ClassTable;

template <class T>
class ClassBuilder {
 public:
  ClassBuilder(ClassTable& table, std::string name) : table_(table), name_(std::move(name)) {}

  template <class R, class... A>
  ClassBuilder& method(std::string selector, R (T::*fn)(A...));
  template <class R, class... A>
  ClassBuilder& method(std::string selector, R (T::*fn)(A...) const);
  // A method written as a free function on T, as a category adds it.
  template <class R, class... A>
  ClassBuilder& method(std::string selector, R (*fn)(T&, A...));
  template <class R, class... A>
  ClassBuilder& classMethod(std::string selector, R (*fn)(A...));

 private:
  ClassTable& table_;
  std::string name_;
};

class ClassTable {
 public:
  static ClassTable& shared();

  // Adds (or replaces) class `name` of C++ type T. T is created with make_shared when it is
  // default-constructible and not abstract.
  template <class T>
  ClassBuilder<T> add(std::string name, std::string superclassName = "");

  // Adds methods to a class registered before (a category); the class must exist.
  template <class T>
  ClassBuilder<T> extend(std::string name) { return ClassBuilder<T>(*this, std::move(name)); }

  // Replaces how objects of a registered class are made (a class cluster making a private
  // subclass); false when the class is unknown.
  bool setFactory(std::string_view name, std::function<std::shared_ptr<NSObject>()> factory);

  bool contains(std::string_view name) const;
  std::optional<ClassInfo> lookup(std::string_view name) const;
  // The registered class of an object's dynamic C++ type, or empty.
  std::string classNameOf(const NSObject& object) const;
  bool isSubclassOf(std::string_view name, std::string_view ancestor) const;
  std::shared_ptr<NSObject> create(std::string_view name) const;

  // Method lookup along the superclass chain; empty when no class on it has the selector.
  std::optional<MethodEntry> instanceMethod(std::string_view className, std::string_view selector) const;
  std::optional<MethodEntry> classMethod(std::string_view className, std::string_view selector) const;
  // The same lookups without a copy (the dispatch's hot path); null when not found.
  MethodRef findInstanceMethod(std::string_view className, std::string_view selector) const;
  MethodRef findClassMethod(std::string_view className, std::string_view selector) const;

  void addInstanceMethod(const std::string& className, MethodEntry entry);
  void addClassMethod(const std::string& className, MethodEntry entry);

 private:
  void addClass(ClassInfo info, std::type_index type);

  // Hashes names and name views alike, so a lookup by view makes no string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using ClassMap = std::unordered_map<std::string, ClassInfo, NameHash, std::equal_to<>>;

  mutable std::shared_mutex mutex_;
  ClassMap classes_;                                             // guarded by mutex_
  std::unordered_map<std::type_index, std::string> typeNames_;  // guarded by mutex_
};

// ---- typed message sends ------------------------------------------------------------
// The answer of a send: the method's result, or empty when the object does not respond to
// the selector with exactly this signature. For void methods, whether it responded.
template <class R>
using MessageResult = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

bool respondsToSelector(const NSObject& target, std::string_view selector);
bool classRespondsToSelector(std::string_view className, std::string_view selector);

// Calls a method found before with exactly this signature; empty (false for void) when the
// method has another signature.
template <class R, class... A>
MessageResult<R> callMethod(const MethodEntry& entry, NSObject& target, A... args) {
  using Fn = std::function<R(NSObject&, A...)>;
  if (entry.signature != std::type_index(typeid(R(NSObject&, A...)))) {
    if constexpr (std::is_void_v<R>) return false;
    else return std::nullopt;
  }
  auto& fn = std::any_cast<const Fn&>(entry.implementation);
  if constexpr (std::is_void_v<R>) {
    fn(target, std::forward<A>(args)...);
    return true;
  } else {
    return fn(target, std::forward<A>(args)...);
  }
}

// Sends `selector` to `target`, whose class is looked up by its dynamic type, or by
// `className` when given (objects made by name from a class registered for a C++ base).
template <class R, class... A>
MessageResult<R> sendMessageAs(std::string_view className, NSObject& target, std::string_view selector,
                               A... args) {
  auto entry = ClassTable::shared().findInstanceMethod(className, selector);
  if (!entry) {
    if constexpr (std::is_void_v<R>) return false;
    else return std::nullopt;
  }
  return callMethod<R, A...>(*entry, target, std::forward<A>(args)...);
}

template <class R, class... A>
MessageResult<R> sendMessage(NSObject& target, std::string_view selector, A... args) {
  return sendMessageAs<R, A...>(ClassTable::shared().classNameOf(target), target, selector,
                                std::forward<A>(args)...);
}

template <class R, class... A>
MessageResult<R> sendClassMessage(std::string_view className, std::string_view selector, A... args) {
  using Fn = std::function<R(A...)>;
  auto entry = ClassTable::shared().findClassMethod(className, selector);
  if (!entry || entry->signature != std::type_index(typeid(R(A...)))) {
    if constexpr (std::is_void_v<R>) return false;
    else return std::nullopt;
  }
  auto& fn = std::any_cast<const Fn&>(entry->implementation);
  if constexpr (std::is_void_v<R>) {
    fn(std::forward<A>(args)...);
    return true;
  } else {
    return fn(std::forward<A>(args)...);
  }
}

// "JSNStorage_%@:" with "getItem" gives "JSNStorage_getItem:".
std::string selectorFromFormat(std::string_view format, std::string_view name);

// ---- template definitions -------------------------------------------------------------
template <class T>
ClassBuilder<T> ClassTable::add(std::string name, std::string superclassName) {
  ClassInfo info;
  info.name = name;
  info.superclassName = std::move(superclassName);
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.factory = [] { return std::static_pointer_cast<NSObject>(std::make_shared<T>()); };
  }
  addClass(std::move(info), std::type_index(typeid(T)));
  return ClassBuilder<T>(*this, std::move(name));
}

template <class T>
template <class R, class... A>
ClassBuilder<T>& ClassBuilder<T>::method(std::string selector, R (T::*fn)(A...)) {
  std::function<R(NSObject&, A...)> impl = [fn](NSObject& self, A... args) -> R {
    return (static_cast<T&>(self).*fn)(std::forward<A>(args)...);
  };
  table_.addInstanceMethod(name_, MethodEntry{std::move(selector), typeid(R(NSObject&, A...)), std::move(impl)});
  return *this;
}

template <class T>
template <class R, class... A>
ClassBuilder<T>& ClassBuilder<T>::method(std::string selector, R (T::*fn)(A...) const) {
  std::function<R(NSObject&, A...)> impl = [fn](NSObject& self, A... args) -> R {
    return (static_cast<const T&>(self).*fn)(std::forward<A>(args)...);
  };
  table_.addInstanceMethod(name_, MethodEntry{std::move(selector), typeid(R(NSObject&, A...)), std::move(impl)});
  return *this;
}

template <class T>
template <class R, class... A>
ClassBuilder<T>& ClassBuilder<T>::method(std::string selector, R (*fn)(T&, A...)) {
  std::function<R(NSObject&, A...)> impl = [fn](NSObject& self, A... args) -> R {
    return fn(static_cast<T&>(self), std::forward<A>(args)...);
  };
  table_.addInstanceMethod(name_, MethodEntry{std::move(selector), typeid(R(NSObject&, A...)), std::move(impl)});
  return *this;
}

template <class T>
template <class R, class... A>
ClassBuilder<T>& ClassBuilder<T>::classMethod(std::string selector, R (*fn)(A...)) {
  std::function<R(A...)> impl = fn;
  table_.addClassMethod(name_, MethodEntry{std::move(selector), typeid(R(A...)), std::move(impl)});
  return *this;
}
