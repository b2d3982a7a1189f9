#pragma once
// A method's type signature parsed from its encoding: the return type, then the receiver,
// the selector and the parameters. Immutable once made; any thread; shared by invocations.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NSMethodSignature {
 public:
  // Null when the encoding is malformed or lacks a return type.
  static std::shared_ptr<NSMethodSignature> signatureWithObjCTypes(std::string_view types);

  const std::string& types() const { return types_; }
  size_t numberOfArguments() const { return arguments_.size(); }
  // The type text of an argument (0 the receiver, 1 the selector); empty beyond the end.
  const std::string& getArgumentTypeAtIndex(size_t index) const;
  const std::string& methodReturnType() const { return returnType_; }
  // 0 for "v".
  size_t methodReturnLength() const { return returnLength_; }
  // Size in bytes of an argument's storage; 0 when unknown.
  size_t argumentLength(size_t index) const;

 private:
  std::string types_;
  std::string returnType_;
  size_t returnLength_ = 0;
  std::vector<std::string> arguments_;
};
