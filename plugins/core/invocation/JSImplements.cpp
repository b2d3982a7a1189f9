/*
 * Turns a native call on a scripted object into a message for the page's callback.
 * forwardInvocation looks up the method's type encoding, walks it in step with the invocation's
 * arguments, converts each supported value to JSON and hands the result to the bridge. The bridge
 * and the callback id are guarded by one mutex, as they may be set on a different thread from the
 * one that forwards.
 */
#include "plugins/core/invocation/JSImplements.h"

#include <cctype>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/base/QLRPluginResult.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/NSInvocation.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/runtime/ObjCTypeEncoding.h"
#include "plugins/core/invocation/ZPInvocation.h"

using nlohmann::json;

// The member is a weak reference, so this object does not keep the bridge alive. The result is
// null once the bridge is gone, and callers must check it.
std::shared_ptr<ZPInvocation> JSImplements::bridge() const {
  std::lock_guard lock(mutex_);
  return bridge_.lock();
}

void JSImplements::setBridge(std::weak_ptr<ZPInvocation> bridge) {
  std::lock_guard lock(mutex_);
  bridge_ = std::move(bridge);
}

std::string JSImplements::callbackID() const {
  std::lock_guard lock(mutex_);
  return callbackID_;
}

void JSImplements::setCallbackID(std::string callbackID) {
  std::lock_guard lock(mutex_);
  callbackID_ = std::move(callbackID);
}

namespace {
// The value starts at zero, and its own size is passed along so that the copy matches the type
// chosen from the encoding.
template <class T>
T readArgument(const NSInvocation& inv, size_t index) {
  T value{};
  inv.getArgument(&value, sizeof value, index);
  return value;
}

json basic(json value) { return json{{"type", "basic"}, {"value", std::move(value)}}; }
}  // namespace

// Without a live bridge or a known method there is nobody to tell or nothing to decode, so the
// call is dropped quietly. The local shared pointer keeps the bridge alive until the callback has
// been sent.
void JSImplements::forwardInvocation(NSObject& self, NSInvocation& inv) {
  auto* object = dynamic_cast<JSImplements*>(&self);
  if (!object) return;
  auto bridge = object->bridge();
  if (!bridge) return;
  auto method = objc::findMethod(objc::classNameOf(self), false, inv.selector());
  if (!method) return;
  const std::string& types = method->typeEncoding;
  // Pass over the return type, the receiver and the selector.
  size_t pos = 0;
  // For "v@:@i" this passes v, @ and :, leaving "@i" as the arguments to report.
  for (int skipped = 0; skipped < 3 && pos != std::string::npos && pos < types.size(); ++skipped) pos = objcSkipType(types, pos);
  json arguments = json::array();
  // Slots 0 and 1 hold the receiver and the selector, so the first real argument is in slot 2.
  size_t index = 2;
  while (pos != std::string::npos && pos < types.size()) {
    // Digits in an encoding are frame offsets, not arguments, so they are skipped without moving
    // the index.
    if (std::isdigit(static_cast<unsigned char>(types[pos]))) {
      ++pos;
      continue;
    }
    std::string type = objcTypeAt(types, pos);
    char c = type.empty() ? '\0' : type[0];
    const auto& cell = inv.argument(index);
    switch (c) {
      case '@':
      case '#':
        SystemLog::write("");
        if (cell.object) arguments.push_back(bridge->toJsObjectType(cell.object));
        else arguments.push_back(json::object());
        break;
      case '*':
        // A null text is reported as a nil object.
        if (cell.text) arguments.push_back(basic(ZPInvocation::lossyText(*cell.text)));
        else arguments.push_back(json::object());
        break;
      case 'B': arguments.push_back(basic(readArgument<bool>(inv, index))); break;
      // Small integers are widened so that they are reported as numbers and not as characters.
      case 'c': arguments.push_back(basic(static_cast<int32_t>(readArgument<int8_t>(inv, index)))); break;
      case 'C': arguments.push_back(basic(static_cast<int32_t>(readArgument<uint8_t>(inv, index)))); break;
      case 's': arguments.push_back(basic(static_cast<int32_t>(readArgument<int16_t>(inv, index)))); break;
      case 'S': arguments.push_back(basic(static_cast<int32_t>(readArgument<uint16_t>(inv, index)))); break;
      case 'i': arguments.push_back(basic(readArgument<int32_t>(inv, index))); break;
      case 'I': arguments.push_back(basic(readArgument<uint32_t>(inv, index))); break;
      case 'l':
      case 'q': arguments.push_back(basic(readArgument<int64_t>(inv, index))); break;
      case 'L':
      case 'Q': arguments.push_back(basic(readArgument<uint64_t>(inv, index))); break;
      case 'f': arguments.push_back(basic(static_cast<double>(readArgument<float>(inv, index)))); break;
      case 'd': arguments.push_back(basic(readArgument<double>(inv, index))); break;
      default: break;  // structures, arrays, unions, pointers and selectors are not reported
    }
    // The index also moves past types that were not reported, so later arguments are still read
    // from their own slots. With "v@:^vi" the array holds one item, read from slot 3.
    ++index;
    pos = objcSkipType(types, pos);
  }
  auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK,
                                                  json{{"method", inv.selector()}, {"arguments", std::move(arguments)}});
  // The same method may be called many times, so the page must not discard the callback after the
  // first message.
  result.setKeepCallback(true);
  bridge->toCallback(object->callbackID(), result.toJSONString());
}
