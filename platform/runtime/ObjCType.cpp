/*
 * Carries std::string through an invocation as NSString objects, unwrapping on read and wrapping
 * on write.
 */
#include "platform/runtime/ObjCType.h"

#include "platform/runtime/NSString.h"

std::string ObjCType<std::string>::read(const NSInvocation& inv, size_t index) {
  // Nil and objects that are not an NSString both fail the cast and read as empty text.
  auto text = std::dynamic_pointer_cast<NSString>(inv.argument(index).object);
  return text ? text->value() : std::string();
}

void ObjCType<std::string>::write(NSInvocation& inv, size_t index, std::string value) {
  inv.setObjectArgument(NSString::stringWithString(std::move(value)), index);
}

void ObjCType<std::string>::writeReturn(NSInvocation& inv, std::string value) {
  inv.setReturnObject(NSString::stringWithString(std::move(value)));
}
