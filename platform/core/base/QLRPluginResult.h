#pragma once
// An answer to an asynchronous call: status 1 (success) or 2 (error), a message and the
// keep-callback flag. A plain value; any thread.
// JSON text (toJSONString): {"status": S, "message": M, "keepCallback": K}; an error object
// message is {"code": C, "message": T}.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

inline constexpr int64_t QLRPluginResultStatusOK = 1;
inline constexpr int64_t QLRPluginResultStatusError = 2;

class QLRPluginResult {
 public:
  static QLRPluginResult resultWithStatus(int64_t status);
  // messageAsDictionary: and messageAsArray: (the value's kind decides).
  static QLRPluginResult resultWithStatus(int64_t status, const nlohmann::json& message);
  static QLRPluginResult resultWithStatus(int64_t status, const std::string& messageAsString);
  static QLRPluginResult resultWithStatus(int64_t status, const char* messageAsString);
  static QLRPluginResult resultWithStatus(int64_t status, int64_t messageAsInt);
  // messageToErrorObject:withMessage:
  static QLRPluginResult resultWithStatus(int64_t status, int64_t errorCode, const std::string& errorMessage);

  int64_t status() const { return status_; }
  const nlohmann::json& message() const { return message_; }
  bool keepCallback() const { return keepCallback_; }
  void setKeepCallback(bool keep) { keepCallback_ = keep; }
  std::string toJSONString() const;

  // Reads back the JSON text of toJSONString; empty when it is not one.
  static std::optional<QLRPluginResult> fromJSONString(const std::string& text);

 private:
  int64_t status_ = QLRPluginResultStatusOK;
  nlohmann::json message_;
  bool keepCallback_ = false;
};
