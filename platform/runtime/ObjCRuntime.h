#pragma once
// The object runtime over the class table: class objects and metaclasses, superclass chains,
// method lists in registration order, method signatures by type encoding, protocols with
// their method descriptions, and methods and protocols added at run time.
// Any thread; protocol and conformance tables are guarded by one lock of their own.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/ClassTable.h"

class NSMethodSignature;

// A class as an object ("#"): the receiver of class methods. A metaclass is the class of a
// class object; its instance methods are the class methods.
class ObjCClass : public NSObject {
 public:
  ObjCClass(std::string name, bool isMeta) : name_(std::move(name)), isMeta_(isMeta) {}
  const std::string& name() const { return name_; }
  bool isMetaClass() const { return isMeta_; }

 private:
  const std::string name_;
  const bool isMeta_;
};

struct ObjCMethodDescription {
  std::string name;   // selector text
  std::string types;  // type encoding
};

namespace objc {
// The class object of a registered class (one per name for the process), or null.
std::shared_ptr<ObjCClass> getClass(std::string_view name);
std::shared_ptr<ObjCClass> getMetaClass(std::string_view name);
// The class of an object: its registered class, or for a class object its metaclass.
std::string classNameOf(const NSObject& object);
// The class, then each superclass, the root last; empty for an unknown class.
std::vector<std::string> superclassChain(std::string_view className);
// The class's own methods by encoding-less or encoded registration, in registration order.
std::vector<std::string> instanceMethodList(std::string_view className);
std::vector<std::string> classMethodList(std::string_view className);

// Method lookup along the chain. A metaclass's instance methods are the class methods.
std::optional<MethodEntry> findMethod(std::string_view className, bool meta, std::string_view selector);
// The signature of a method reachable by encoding; null otherwise.
std::shared_ptr<NSMethodSignature> methodSignature(std::string_view className, bool meta, std::string_view selector);
// -methodSignatureForSelector: of an object (a class object answers its class methods).
std::shared_ptr<NSMethodSignature> methodSignatureForSelector(const NSObject& object, std::string_view selector);
// -respondsToSelector: (any registered method, typed or encoded).
bool respondsToSelector(const NSObject& object, std::string_view selector);

// Adds an instance method with an encoding and an implementation; false when the class
// already has one of that selector itself (as class_addMethod).
bool addMethod(const std::string& className, const std::string& selector, const std::string& types, MethodInvoker imp);

// ---- protocols ----
// Registers (or extends) a protocol's method descriptions.
void registerProtocol(const std::string& name, std::vector<ObjCMethodDescription> requiredInstance,
                      std::vector<ObjCMethodDescription> optionalInstance);
bool protocolExists(std::string_view name);
std::optional<ObjCMethodDescription> protocolMethodDescription(std::string_view protocol, std::string_view selector,
                                                               bool isRequired, bool isInstance);
bool addProtocol(const std::string& className, const std::string& protocol);
bool conformsToProtocol(std::string_view className, std::string_view protocol);
}  // namespace objc
