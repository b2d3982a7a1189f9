/*
 * Builds answers and converts them to and from JSON text. The factories for texts, integers and
 * error objects wrap their argument as a JSON value and pass it to the plain message form, which
 * starts from the status-only one. An ordered message is held twice, sorted for message() and in
 * its own order for the text.
 */
#include "platform/core/base/QLRPluginResult.h"

#include "platform/core/base/JSONText.h"

QLRPluginResult QLRPluginResult::resultWithStatus(int64_t status) {
  QLRPluginResult r;
  r.status_ = status;
  return r;
}

QLRPluginResult QLRPluginResult::resultWithStatus(int64_t status, const nlohmann::json& message) {
  auto r = resultWithStatus(status);
  r.message_ = message;
  return r;
}

QLRPluginResult QLRPluginResult::resultWithStatus(int64_t status, const nlohmann::ordered_json& message) {
  auto r = resultWithStatus(status, nlohmann::json(message));
  r.orderedMessage_ = message;
  return r;
}

QLRPluginResult QLRPluginResult::resultWithStatus(int64_t status, const std::string& messageAsString) {
  return resultWithStatus(status, nlohmann::json(messageAsString));
}

QLRPluginResult QLRPluginResult::resultWithStatus(int64_t status, const char* messageAsString) {
  // A null pointer becomes an empty text, as a std::string must not be built from null.
  return resultWithStatus(status, nlohmann::json(std::string(messageAsString ? messageAsString : "")));
}

QLRPluginResult QLRPluginResult::resultWithStatus(int64_t status, int64_t messageAsInt) {
  return resultWithStatus(status, nlohmann::json(messageAsInt));
}

QLRPluginResult QLRPluginResult::resultWithStatus(int64_t status, int64_t errorCode, const std::string& errorMessage) {
  return resultWithStatus(status, nlohmann::json{{"code", errorCode}, {"message", errorMessage}});
}

std::string QLRPluginResult::toJSONString() const {
  nlohmann::ordered_json out;
  out["status"] = status_;
  out["message"] = orderedMessage();
  out["keepCallback"] = keepCallback_;
  // The replace handler writes U+FFFD for invalid UTF-8, where the default one would throw.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<QLRPluginResult> QLRPluginResult::fromJSONString(const std::string& text) {
  // With exceptions off, malformed text gives a discarded value, which then fails the object
  // check.
  auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("status")) return std::nullopt;
  QLRPluginResult r;
  r.status_ = json.value("status", int64_t{0});
  // A missing message reads as null; the ordered form is set either way, so writing the result
  // again keeps the key order.
  r.orderedMessage_ = json.contains("message") ? json["message"] : nlohmann::ordered_json();
  r.message_ = nlohmann::json(*r.orderedMessage_);
  r.keepCallback_ = json.value("keepCallback", false);
  return r;
}
