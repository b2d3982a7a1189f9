/*
 * Stores a message's arguments and result in cells and dispatches it through the runtime's method
 * table. The signature fixes the number of cells at construction and the byte size of each plain
 * argument. A caller sets target, selector and arguments, then calls invoke; the method's invoker
 * receives this same invocation, and the return cell is read afterwards. Setters do not check that
 * the kind of value fits the argument's encoding.
 */
#include "platform/runtime/NSInvocation.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/NSException.h"
#include "platform/runtime/NSMethodSignature.h"
#include "platform/runtime/ObjCRuntime.h"

std::shared_ptr<NSInvocation> NSInvocation::invocationWithMethodSignature(std::shared_ptr<NSMethodSignature> signature) {
  if (!signature) return nullptr;
  return std::make_shared<NSInvocation>(std::move(signature));
}

NSInvocation::NSInvocation(std::shared_ptr<NSMethodSignature> signature) : signature_(std::move(signature)) {
  // A null signature gives no cells, so every argument index is then out of range and setArgument
  // returns before it uses signature_.
  arguments_.resize(signature_ ? signature_->numberOfArguments() : 0);
}

NSInvocation::Cell* NSInvocation::cell(size_t index) { return index < arguments_.size() ? &arguments_[index] : nullptr; }

void NSInvocation::setArgument(const void* data, size_t size, size_t index) {
  Cell* c = cell(index);
  if (!c) return;
  size_t length = signature_->argumentLength(index);
  // With no known size for the type, the caller's size decides.
  if (length == 0) length = size;
  // Four bytes given for an eight-byte argument fill the first four and leave the rest zero; null
  // data leaves all of them zero but still counts as set.
  c->bytes.assign(length, 0);
  if (data && length > 0) std::memcpy(c->bytes.data(), data, std::min(size, length));
  c->set = true;
}

void NSInvocation::setObjectArgument(std::shared_ptr<NSObject> object, size_t index) {
  if (Cell* c = cell(index)) {
    c->object = std::move(object);
    c->set = true;
  }
}

void NSInvocation::setTextArgument(std::optional<std::string> text, size_t index) {
  if (Cell* c = cell(index)) {
    c->text = std::move(text);
    c->set = true;
  }
}

const NSInvocation::Cell& NSInvocation::argument(size_t index) const {
  // The result is a reference, so the fallback must outlive the call.
  static const Cell empty;
  return index < arguments_.size() ? arguments_[index] : empty;
}

// A missing argument (no list, or fewer values than the method takes) reads as zeros.
void NSInvocation::getArgument(void* out, size_t size, size_t index) const {
  const auto& bytes = argument(index).bytes;
  // Clearing first covers a cell shorter than `size`: reading eight bytes from a four-byte cell
  // leaves the last four zero.
  std::memset(out, 0, size);
  if (!bytes.empty()) std::memcpy(out, bytes.data(), std::min(size, bytes.size()));
}

// Here the caller's size is used as it is; the signature's return length is not consulted.
void NSInvocation::setReturnValue(const void* data, size_t size) {
  if (data) return_.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  else return_.bytes.assign(size, 0);
  return_.set = true;
}

void NSInvocation::setReturnObject(std::shared_ptr<NSObject> object) {
  return_.object = std::move(object);
  return_.set = true;
}

// An empty optional still marks the return value as set, which tells a null text from no result.
void NSInvocation::setReturnText(std::optional<std::string> text) {
  return_.text = std::move(text);
  return_.set = true;
}

void NSInvocation::getReturnValue(void* out, size_t size) const {
  std::memset(out, 0, size);
  if (!return_.bytes.empty()) std::memcpy(out, return_.bytes.data(), std::min(size, return_.bytes.size()));
}

void NSInvocation::invoke() {
  if (!target_) throw NSException("NSInvalidArgumentException", "message sent to nil: " + selector_);
  std::optional<MethodEntry> entry;
  // A class object is looked up under its own name with the flag true, a metaclass with it false;
  // other targets go by their registered class name.
  if (auto* cls = dynamic_cast<ObjCClass*>(target_.get()))
    entry = objc::findMethod(cls->name(), !cls->isMetaClass(), selector_);
  else
    entry = objc::findMethod(ClassTable::shared().classNameOf(*target_), false, selector_);
  if (!entry || !entry->invoker)
    throw NSException("NSInvalidArgumentException", "unrecognized selector sent to instance: " + selector_);
  // The local reference keeps the receiver alive until the invoker returns, even if the method
  // gives this invocation another target.
  auto keep = target_;  // the method may drop the target from wherever else it lives
  entry->invoker(*keep, *this);
}
