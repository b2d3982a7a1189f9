/*
 * Turns a page's call value into a message to a native object, choosing the operation by name at
 * run time. The update entry points try the object's own operation first and fall back to
 * splitting the value into method and arguments.
 */
#include "platform/core/engine/ZPObjectCall.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/ClassTable.h"

namespace {
// [method name, argument array], the argument array defaulting to empty.
ZPSyncResult callByValue(NSObject& object, const nlohmann::json& callValue) {
  if (!callValue.is_array() || callValue.empty() || !callValue[0].is_string()) return std::nullopt;
  static const nlohmann::json kNoArguments = nlohmann::json::array();
  return ZPObjectCall::callJS(object, callValue[0].get_ref<const std::string&>(),
                              callValue.size() > 1 ? callValue[1] : kNoArguments);
}
}  // namespace

ZPSyncResult ZPObjectCall::callJS(NSObject& object, const std::string& method, const nlohmann::json& args) {
  if (method.empty()) return std::nullopt;
  // Two layers of optional: the outer one is empty when the object has no such operation, the
  // inner one when the operation ran without a result. Both become none here.
  auto result = sendMessage<ZPSyncResult, const nlohmann::json&>(object, method + "JS:", args);
  return result ? *result : std::nullopt;
}

void ZPObjectCall::updateObject(NSObject& object, const nlohmann::json& callValue) {
  if (sendMessage<void, const nlohmann::json&>(object, "updateObject:", callValue)) return;
  callByValue(object, callValue);
}

ZPSyncResult ZPObjectCall::updateObjectSync(NSObject& object, const nlohmann::json& callValue) {
  // An own operation that answers none is still the final word; the fallback runs only when the
  // operation is missing.
  if (auto own = sendMessage<ZPSyncResult, const nlohmann::json&>(object, "updateObjectSync:", callValue)) return *own;
  return callByValue(object, callValue);
}

void ZPObjectCall::setStyles(NSObject& object, const nlohmann::json& styles) {
  sendMessage<void, const nlohmann::json&>(object, "setStyles:", styles);
}
