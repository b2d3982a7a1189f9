/*
 * Splits a method encoding into type texts and looks up their storage sizes, which NSInvocation
 * uses to size its cells.
 */
#include "platform/runtime/NSMethodSignature.h"

#include "platform/runtime/ObjCTypeEncoding.h"

std::shared_ptr<NSMethodSignature> NSMethodSignature::signatureWithObjCTypes(std::string_view types) {
  auto parts = objcSplitMethodTypes(types);
  // Must come before front(), which is undefined on an empty list.
  if (parts.empty()) return nullptr;
  auto signature = std::make_shared<NSMethodSignature>();
  signature->types_ = std::string(types);
  signature->returnType_ = parts.front();
  auto layout = objcTypeLayout(parts.front());
  signature->returnLength_ = layout ? layout->size : 0;
  // For "v@:i" the return type is "v" and the arguments are "@", ":" and "i", so the first
  // parameter has index 2.
  signature->arguments_.assign(parts.begin() + 1, parts.end());
  return signature;
}

const std::string& NSMethodSignature::getArgumentTypeAtIndex(size_t index) const {
  static const std::string none;
  return index < arguments_.size() ? arguments_[index] : none;
}

size_t NSMethodSignature::argumentLength(size_t index) const {
  auto layout = objcTypeLayout(getArgumentTypeAtIndex(index));
  // On 0, NSInvocation::setArgument falls back to the size its caller passes.
  return layout ? layout->size : 0;
}
