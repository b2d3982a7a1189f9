#pragma once
// The messaging app's account API, as the login provider uses it: three GETs on the base
// address of the bundle setting "weixinApiBaseURL" (HTTPS, ending in a slash), each answer
// parsed as JSON. One request at a time: a new request or cancelPreConn() drops the one in
// progress, whose result is never called. Results come on the main thread. The URLs carry
// tokens and the app secret: nothing here logs them, and nothing is sent without a base
// address over https. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"

class ZPWXAPI : public std::enable_shared_from_this<ZPWXAPI> {
 public:
  // An answer object, or the error: the connection's, the parser's, or domain "ZPWXAPI"
  // code -1 for an answer that is no object or carries "errcode".
  using ResultBlock = std::function<void(std::optional<nlohmann::json> answer, std::optional<NSError> error)>;

  ~ZPWXAPI();

  std::string appId() const { return appId_; }
  void setAppId(std::string appId) { appId_ = std::move(appId); }
  std::string appSecret() const { return appSecret_; }
  void setAppSecret(std::string appSecret) { appSecret_ = std::move(appSecret); }
  // Without one every request answers the error of domain "ZPWXAPI", code -1, unsent.
  const std::optional<std::string>& baseURL() const { return baseURL_; }
  void setBaseURL(std::optional<std::string> baseURL) { baseURL_ = std::move(baseURL); }

  // The setting "weixinApiBaseURL" when it is an https address; a setting of another scheme
  // is refused with a log line (the secret and the tokens would travel in the clear).
  static std::optional<std::string> baseURLFromSettings();

  void reqAccessTokenWithCode(const std::string& code, ResultBlock result);
  void reqAccessTokenWithRefreshToken(const std::string& refreshToken, ResultBlock result);
  void reqUserInfoWithAccessToken(const std::string& accessToken, const std::string& withOpenId, ResultBlock result);
  void cancelPreConn();

 private:
  class Request;
  // `pathAndQuery` goes after the base address.
  void reqWithURL(const std::string& pathAndQuery, ResultBlock result);
  void finish(const std::shared_ptr<Request>& request, std::optional<nlohmann::json> answer,
              std::optional<NSError> error);

  std::string appId_;
  std::string appSecret_;
  std::optional<std::string> baseURL_;
  std::shared_ptr<Request> current_;  // the request in progress
};
