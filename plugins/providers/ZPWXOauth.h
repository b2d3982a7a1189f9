#pragma once
// The messaging app's login provider ("weixin"): gets an authorisation code from the
// messaging app through its kit (or the kit's own page without the app), exchanges it for
// tokens at the account API (ZPWXAPI), keeps tokens and user information in the encrypted
// token cache "weixin_oauth" and refreshes expired tokens. The outside-app mediator hands it
// the messaging app's callbacks; it takes only the answer that carries the state of the
// request it sent (the page's, or one of its own). Owned by the login feature's manager;
// main thread only.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine/VNZelityHandleProtocol.h"
#include "platform/kits/messaging/MessagingKitDelegate.h"
#include "plugins/providers/ZPOauth.h"

class ClassTable;
class ZPWXAPI;
struct NSError;

class ZPWXOauth : public ZPOauth, public VNZelityHandleProtocol, public MessagingKitDelegate {
 public:
  // Reads the configuration ("weixin" in the information property list, else the URL type
  // "weixin") and the account API's base address, registers with the kit and becomes the
  // mediator's handler.
  void initWithWebView(std::shared_ptr<QLRCoreAppFrame> webView, std::shared_ptr<QLRCoreApp> appContext) override;
  // Observes, then restores the token cache.
  void initalize() override;

  bool authorize(const std::string& callbackId, const std::optional<nlohmann::json>& withParams) override;
  void login(const std::string& callbackId, const std::optional<nlohmann::json>& withParams) override;
  void getUserInfo(const std::string& callbackId) override;
  void logout(const std::string& callbackId) override;

  // The login answer: {"authResult", "extra", "userInfo"}.
  nlohmann::json getOauthInfo() const;

  // ---- the token cache: the bundle setting "weixinOauthCacheKey" ----
  std::optional<std::string> getAesKey() override;
  std::optional<std::string> getSaveFilePath() override;
  std::optional<nlohmann::json> getSaveDict() override;

  // ---- the mediator and the kit ----
  bool vnzelity_handleOpenURL(const std::string& url) override;
  bool vnzelity_handleOpenUniversalLink(const NSUserActivity& userActivity) override;
  void onReq(const MessagingBaseReq& req) override;
  void onResp(const MessagingBaseResp& resp) override;

  const std::optional<std::string>& appId() const { return appId_; }
  const std::optional<std::string>& code() const { return code_; }
  const std::optional<std::string>& accessToken() const { return accessToken_; }
  double expireTime() const { return expireTime_; }

 private:
  // The options' scope (mscope) and state; then, when `adopt`, their app id, secret and
  // universal link become the provider's if all three are texts.
  std::optional<std::string> takeScopeAndState(const std::optional<nlohmann::json>& options);
  void adoptAppOptions(const std::optional<nlohmann::json>& options);
  void registerWithKit();
  bool hasAccessToken() const { return accessToken_ && !accessToken_->empty(); }
  bool accessTokenIsValid() const;
  // Sends the authorisation request with the page's state, or a random one of ours when the
  // page gave none, and waits for the answer carrying it.
  void sendAuthRequest();
  // Stores "access_token", the expiry, "openid" and "refresh_token" of an account answer.
  void storeTokens(const nlohmann::json& answer);
  // Refreshes the token; `done` learns whether it worked (the error when not).
  void refreshThen(std::function<void(std::optional<NSError>)> done);
  void requestUserInfo();
  void exchangeCode(const std::string& code);
  // Answers the call in progress and forgets it.
  void answerLogin();
  void executeJSErrorCallback(int64_t code);
  void answerInnerError(std::optional<std::string>& callbackId, int64_t code, const std::string& message);
  void restore(const nlohmann::json& saved);
  std::shared_ptr<ZPWXAPI> api();

  std::optional<std::string> appId_, appSecret_, wxUniversalLink_;
  std::optional<std::string> code_, accessToken_, refreshToken_, openid_;
  double expireTime_ = 0;  // seconds since 1970; 0 when never set
  std::optional<nlohmann::json> userInfo_;
  std::optional<nlohmann::json> authResult_;  // in memory only
  std::optional<std::string> extra_;
  std::optional<std::string> callbackId_;
  std::optional<std::string> authorizeCallbackId_;
  // The state of the authorisation request waiting for its answer; none when none waits.
  std::optional<std::string> sentState_;
  bool sentStateIsOurs_ = false;  // made here: the page gave none
  std::optional<std::string> apiBaseURL_;  // none: the setting is missing or was refused
  std::shared_ptr<ZPWXAPI> api_;
};

void registerZPWXOauth(ClassTable& table);
