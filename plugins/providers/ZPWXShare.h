#pragma once
// The messaging app's share provider ("weixin"): turns a share message into the app's
// message (text, picture, web page, music, video or mini-program) for a chat, the timeline
// or the favourites, launches mini-programs and opens customer-service chats, all through
// WXEngine. Configured as the login provider is; without an app id it keeps the empty type
// and pages cannot reach it. Made by class name; owned by the share feature's manager;
// main thread only.
#include <memory>
#include <optional>
#include <string>

#include "plugins/providers/WXEngineDelegate.h"
#include "plugins/providers/ZPShare.h"

class WXEngine;

class ZPWXShare : public ZPShare, public WXEngineDelegate {
 public:
  using ZPShare::authorizeWithURL;
  using ZPShare::send;

  void doInit() override;
  // [0] cb, [2] options {"appid", "universalLink"}: registers again; 640015 when refused.
  void authorize(const ZPMethod& command) override;
  // A picture or thumbnail file the page names but may not (or cannot) read fails the send
  // with the parameter error; nothing goes to the messaging app.
  bool send(const ZPShareMessage& message, const std::shared_ptr<ZPJSRequest>& request) override;
  bool authorizeWithURL(const std::optional<std::string>& url, const std::shared_ptr<ZPJSRequest>& request) override;
  std::optional<std::string> getToken() override;
  bool logOut() override;
  bool launchMiniProgram(const ZPMethod& command) override;
  bool openCustomerServiceChat(const ZPMethod& command) override;

  std::optional<Done> wxLaunchMiniProgramSuccess(const std::string& extMsg) override;
  std::optional<Done> wxLaunchMiniProgramError(const NSError& error) override;
  std::optional<Done> wxOpenCustomerServiceChatSuccess(const std::string& text) override;
  std::optional<Done> wxOpenCustomerServiceError(const NSError& error) override;

  // The kit's scene of a message scene: 1 (chat) 0, 0 (timeline) 1, 2 (favourites) 2; others 0.
  static int64_t kitScene(int64_t scene);

 private:
  void answerAndClear(std::optional<std::string>& callbackId, const std::optional<std::string>& text,
                      const std::optional<NSError>& error);

  std::shared_ptr<WXEngine> engine_;
  std::optional<std::string> wxAppid_;
  std::optional<std::string> wxUniversalLink_;
  std::optional<std::string> launchMiniProgramCBId_;
  std::optional<std::string> openCustomerServiceChatCBId_;
};

void registerZPWXShare(ClassTable& table);
