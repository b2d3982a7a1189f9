#pragma once
// Registers a class's methods with their type encodings, so that invocations and the
// reflection bridge reach them as well as typed sends do. Start-up only.
//   ObjCClassBuilder<NSArray>(table, "NSArray", "NSObject")
//       .method("count", &NSArray::count)            // "Q@:"
//       .classMethod("array", "@#:", invoker);       // receives the class object
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/runtime/ClassTable.h"
#include "platform/runtime/ObjCType.h"

template <class T>
class ObjCClassBuilder {
 public:
  // Adds the class (as ClassTable::add) unless `extendOnly`.
  ObjCClassBuilder(ClassTable& table, std::string name, std::string superclassName = "", bool extendOnly = false)
      : table_(table), name_(std::move(name)) {
    if (!extendOnly) table_.add<T>(name_, std::move(superclassName));
  }

  template <class R, class... A>
  ObjCClassBuilder& method(std::string selector, R (T::*fn)(A...)) {
    return instance<R, A...>(std::move(selector), [fn](T& self, A... args) -> R { return (self.*fn)(std::forward<A>(args)...); });
  }
  template <class R, class... A>
  ObjCClassBuilder& method(std::string selector, R (T::*fn)(A...) const) {
    return instance<R, A...>(std::move(selector), [fn](T& self, A... args) -> R { return (self.*fn)(std::forward<A>(args)...); });
  }
  // A method written as a free function on T.
  template <class R, class... A>
  ObjCClassBuilder& method(std::string selector, R (*fn)(T&, A...)) {
    return instance<R, A...>(std::move(selector), [fn](T& self, A... args) -> R { return fn(self, std::forward<A>(args)...); });
  }
  // A class method that does not need its receiver.
  template <class R, class... A>
  ObjCClassBuilder& classMethod(std::string selector, R (*fn)(A...)) {
    std::function<R(A...)> typed = fn;
    MethodEntry entry{selector, typeid(R(A...)), typed};
    entry.typeEncoding = objcMethodEncoding<R, A...>(true);
    entry.invoker = [fn](NSObject&, NSInvocation& inv) { call<R, A...>(inv, [fn](A... args) -> R { return fn(std::forward<A>(args)...); }); };
    table_.addClassMethod(name_, std::move(entry));
    return *this;
  }
  // Methods whose implementation reads the invocation itself (class methods receive the
  // class object, so inherited constructors make the receiving class).
  ObjCClassBuilder& rawMethod(std::string selector, std::string types, MethodInvoker invoker) {
    table_.addInstanceMethod(name_, raw(std::move(selector), std::move(types), std::move(invoker)));
    return *this;
  }
  ObjCClassBuilder& rawClassMethod(std::string selector, std::string types, MethodInvoker invoker) {
    table_.addClassMethod(name_, raw(std::move(selector), std::move(types), std::move(invoker)));
    return *this;
  }

 private:
  static MethodEntry raw(std::string selector, std::string types, MethodInvoker invoker) {
    MethodEntry entry{std::move(selector), typeid(void), {}};
    entry.typeEncoding = std::move(types);
    entry.invoker = std::move(invoker);
    return entry;
  }

  template <class R, class... A, class F>
  static void call(NSInvocation& inv, F&& f) {
    callIndexed<R, A...>(inv, std::forward<F>(f), std::index_sequence_for<A...>{});
  }
  template <class R, class... A, class F, size_t... I>
  static void callIndexed(NSInvocation& inv, F&& f, std::index_sequence<I...>) {
    std::tuple<std::remove_cv_t<std::remove_reference_t<A>>...> args{ObjCTypeOf<A>::read(inv, I + 2)...};
    if constexpr (std::is_void_v<R>) {
      std::apply(f, args);
    } else {
      ObjCTypeOf<R>::writeReturn(inv, std::apply(f, args));
    }
  }

  template <class R, class... A, class F>
  ObjCClassBuilder& instance(std::string selector, F body) {
    std::function<R(NSObject&, A...)> typed = [body](NSObject& self, A... args) -> R {
      return body(static_cast<T&>(self), std::forward<A>(args)...);
    };
    MethodEntry entry{selector, typeid(R(NSObject&, A...)), typed};
    entry.typeEncoding = objcMethodEncoding<R, A...>();
    entry.invoker = [body](NSObject& self, NSInvocation& inv) {
      T* object = dynamic_cast<T*>(&self);
      if (!object) return;  // a class object cannot run an instance method
      call<R, A...>(inv, [object, &body](A... args) -> R { return body(*object, std::forward<A>(args)...); });
    };
    table_.addInstanceMethod(name_, std::move(entry));
    return *this;
  }

  ClassTable& table_;
  std::string name_;
};
