#pragma once
// A block object: a callable that native code calls with its own arguments, read by the block
// from an invocation whose argument 0 is the block itself. `argumentEncoding` names the
// arguments it expects (the types after the block's return type), e.g. "@L^B".
// Any thread may call it; it lives as long as its holders keep it.
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/NSMethodSignature.h"
#include "platform/runtime/ObjCType.h"

class NSBlock : public NSObject {
 public:
  using Body = std::function<void(NSInvocation&)>;
  NSBlock(std::string argumentEncoding, Body body) : argumentEncoding_(std::move(argumentEncoding)), body_(std::move(body)) {}

  const std::string& argumentEncoding() const { return argumentEncoding_; }

  void invoke(NSInvocation& invocation) const {
    if (body_) body_(invocation);
  }

  // Calls the block with C++ values, each passed by its own type's encoding.
  template <class... A>
  void call(A... args) {
    auto signature = NSMethodSignature::signatureWithObjCTypes("v@?" + (std::string() + ... + ObjCTypeOf<A>::encoding()));
    NSInvocation invocation(signature);
    invocation.setObjectArgument(shared_from_this(), 0);
    size_t index = 1;
    ((ObjCTypeOf<A>::write(invocation, index++, std::move(args))), ...);
    invoke(invocation);
  }

 private:
  const std::string argumentEncoding_;
  const Body body_;
};
