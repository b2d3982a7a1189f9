#pragma once
// An answer to an asynchronous call: status 1 (success) or 2 (error), a message and the
// keep-callback flag. A plain value; any thread.
// JSON text (toJSONString): {"status": S, "message": M, "keepCallback": K}; an error object
// message is {"code": C, "message": T}. A message made from an ordered object keeps its keys'
// order in the text; otherwise keys are sorted.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

inline constexpr int64_t QLRPluginResultStatusOK = 1;
inline constexpr int64_t QLRPluginResultStatusError = 2;

class QLRPluginResult {
 public:
  static QLRPluginResult resultWithStatus(int64_t status);
  // messageAsDictionary: and messageAsArray: (the value's kind decides).
  static QLRPluginResult resultWithStatus(int64_t status, const nlohmann::json& message);
  static QLRPluginResult resultWithStatus(int64_t status, const nlohmann::ordered_json& message);
  static QLRPluginResult resultWithStatus(int64_t status, const std::string& messageAsString);
  static QLRPluginResult resultWithStatus(int64_t status, const char* messageAsString);
  static QLRPluginResult resultWithStatus(int64_t status, int64_t messageAsInt);
  // messageToErrorObject:withMessage:
  static QLRPluginResult resultWithStatus(int64_t status, int64_t errorCode, const std::string& errorMessage);

  int64_t status() const { return status_; }
  const nlohmann::json& message() const { return message_; }
  // The message with its keys in the order of the text it was made or read from.
  nlohmann::ordered_json orderedMessage() const { return orderedMessage_ ? *orderedMessage_ : nlohmann::ordered_json(message_); }
  bool keepCallback() const { return keepCallback_; }
  void setKeepCallback(bool keep) { keepCallback_ = keep; }
  std::string toJSONString() const;

  // Reads back the JSON text of toJSONString, keys in their order; empty when it is not one.
  static std::optional<QLRPluginResult> fromJSONString(const std::string& text);

 private:
  int64_t status_ = QLRPluginResultStatusOK;
  nlohmann::json message_;
  std::optional<nlohmann::ordered_json> orderedMessage_;  // the message in its keys' order, when made so
  bool keepCallback_ = false;
};
