#pragma once
// The messaging app's side of sharing: registers the app with the kit, builds and sends the
// kit's message, mini-program and customer-service requests, and turns the app's responses
// into calls on the pending send's request or on the delegate (held weakly). Becomes the
// outside-app mediator's handler at each registration and send. Owned by its provider;
// main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine/VNZelityHandleProtocol.h"
#include "platform/foundation/NSError.h"
#include "platform/kits/messaging/MessagingKitDelegate.h"
#include "platform/runtime/NSObject.h"

class WXEngineDelegate;
class ZPJSRequest;

class WXEngine : public NSObject, public VNZelityHandleProtocol, public MessagingKitDelegate {
 public:
  static std::shared_ptr<WXEngine> initWithAppid(const std::string& appId, const std::string& universalLinks);
  // Registers with the kit again and becomes the mediator's handler.
  void setAppid(const std::string& appId, const std::string& universalLinks);
  bool isAppidValid() const { return isAppidValid_; }
  static bool isAppInstalled();

  std::shared_ptr<WXEngineDelegate> wxDelegate() const { return delegate_.lock(); }
  void setWxDelegate(std::weak_ptr<WXEngineDelegate> d) { delegate_ = std::move(d); }
  // Nothing sets it.
  const std::optional<std::string>& accessToken() const { return accessToken_; }

  // Success (nothing) when the app id was accepted, else failure -99.
  void logInWithDelegate(const std::shared_ptr<ZPJSRequest>& request);
  void logOut() {}

  // What the provider hands over to send; `scene` is the kit's scene number.
  struct Post {
    std::optional<std::string> content, title, href, media, longitude, latitude;
    std::optional<std::vector<uint8_t>> pic, thumb;
    int64_t scene = 0;
    std::optional<nlohmann::json> miniProgram;
    nlohmann::json type;  // the message type; nothing is sent unless it is text
  };
  void postPictureTweetWithContent(const Post& post, const std::shared_ptr<ZPJSRequest>& request);
  bool launchMiniProgram(const nlohmann::json& options);
  bool openCustomerServiceChat(const nlohmann::json& options);

  // An error of domain "WeChat Share" with `message`, else the code's own text; none for a
  // code without one.
  static std::optional<NSError> getErrorWithCode(int64_t code, const std::optional<std::string>& message = std::nullopt);

  bool vnzelity_handleOpenURL(const std::string& url) override;
  bool vnzelity_handleOpenUniversalLink(const NSUserActivity& userActivity) override;
  void onReq(const MessagingBaseReq& req) override;
  void onResp(const MessagingBaseResp& resp) override;

 private:
  void becomeHandler();
  static void fail(const std::shared_ptr<ZPJSRequest>& request, int64_t code,
                   const std::optional<std::string>& message = std::nullopt);

  bool isAppidValid_ = false;
  std::weak_ptr<WXEngineDelegate> delegate_;
  std::optional<std::string> accessToken_;
  std::weak_ptr<ZPJSRequest> pendingSend_;
};
