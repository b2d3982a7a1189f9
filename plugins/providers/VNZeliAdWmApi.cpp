/*
 * Adapts the messaging kit to the protocol an advertising module talks through. Calls go straight
 * to the kit, and URLs and links are passed on with this object as the kit's delegate, so that
 * responses found in them come back through onResp and from there to the module.
 */
#include "plugins/providers/VNZeliAdWmApi.h"

#include "platform/kits/messaging/MessagingKit.h"
#include "platform/kits/messaging/MessagingKitTypes.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/providers/VNZeliAdWxApiProtocol.h"

bool VNZeliAdWmApi::registerApp(const std::string& appId, const std::string& universalLink,
                                std::weak_ptr<VNZeliAdWxApiProtocol> andDelegate) {
  // Stored before registering, so the delegate is replaced even when the kit refuses the app.
  apiDelegate_ = std::move(andDelegate);
  return MessagingKit::registerApp(appId, universalLink);
}

bool VNZeliAdWmApi::handleOpenUrl(const std::string& url) { return MessagingKit::handleOpenURL(url, *this); }

bool VNZeliAdWmApi::handleOpenUniversalLink(const NSUserActivity& userActivity) {
  return MessagingKit::handleOpenUniversalLink(userActivity, *this);
}

bool VNZeliAdWmApi::isWXAppInstalled() { return MessagingKit::isAppInstalled(); }

void VNZeliAdWmApi::launchMiniProgram(const std::string& userName, const std::string& withPath,
                                      const std::optional<std::string>& withType,
                                      std::function<void(bool)> withCompletion) {
  MessagingLaunchMiniProgramReq req;
  req.userName = userName;
  req.path = withPath;
  req.miniProgramType = getMiniProgramType(withType);
  MessagingKit::sendReq(req, std::move(withCompletion));
}

// Only the exact texts "1" and "2" count: "01", "3", an empty text and none give 0.
int64_t VNZeliAdWmApi::getMiniProgramType(const std::optional<std::string>& type) {
  if (type == "1") return 1;
  if (type == "2") return 2;
  return 0;
}

void VNZeliAdWmApi::onResp(const MessagingBaseResp& resp) {
  // The cast picks out mini-program launch responses; other kinds, such as an authorization
  // answer, are ignored.
  auto* launch = dynamic_cast<const MessagingLaunchMiniProgramResp*>(&resp);
  if (!launch) return;
  // Whatever its error code: the module reads the message itself.
  if (auto delegate = apiDelegate_.lock()) delegate->wxApiOnResp(launch->extMsg);
}

void registerVNZeliAdWmApi(ClassTable& table) { table.add<VNZeliAdWmApi>("VNZeliAdWmApi"); }
