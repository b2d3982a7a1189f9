#pragma once
// Opens the messaging app's mini-programs for an advertising module, which finds the class by
// name and talks to it through VNZeliAdWmSDKProtocol; launch responses go back to the
// module's delegate (held weakly: once it is gone they are dropped). Not the outside-app
// mediator's handler: the module hands it the URLs and links opened on the app. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/kits/messaging/MessagingKitDelegate.h"
#include "platform/runtime/NSObject.h"
#include "plugins/providers/VNZeliAdWmSDKProtocol.h"

class ClassTable;

class VNZeliAdWmApi : public NSObject, public VNZeliAdWmSDKProtocol, public MessagingKitDelegate {
 public:
  bool registerApp(const std::string& appId, const std::string& universalLink,
                   std::weak_ptr<VNZeliAdWxApiProtocol> andDelegate) override;
  bool handleOpenUrl(const std::string& url) override;
  bool handleOpenUniversalLink(const NSUserActivity& userActivity) override;
  bool isWXAppInstalled() override;
  void launchMiniProgram(const std::string& userName, const std::string& withPath,
                         const std::optional<std::string>& withType, std::function<void(bool)> withCompletion) override;

  // "0", "1", "2" to the kit's types; anything else, or none, is 0 (release).
  static int64_t getMiniProgramType(const std::optional<std::string>& type);

  void onResp(const MessagingBaseResp& resp) override;

 private:
  std::weak_ptr<VNZeliAdWxApiProtocol> apiDelegate_;
};

void registerVNZeliAdWmApi(ClassTable& table);
