#pragma once
// The core's outside-app mediator: one messaging-app handler, the latest set wins, held
// weakly so a provider that is gone is never called; the core hands it every opened URL and
// universal link. Also keeps the extension message the messaging app launched the app with.
// Process-wide; main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine/VNZelityHandleProtocol.h"

class VNZelityHandleMediator {
 public:
  static VNZelityHandleMediator& sharedMediator();

  std::shared_ptr<VNZelityHandleProtocol> vnzelity_wxHandler() const { return handler_.lock(); }
  void setVnzelity_wxHandler(std::weak_ptr<VNZelityHandleProtocol> handler) { handler_ = std::move(handler); }

  // The core's hand-offs (open-URL and universal-link events); false when no handler took it.
  bool handleOpenURL(const std::string& url);
  bool handleOpenUniversalLink(const NSUserActivity& userActivity);

  static void setLaunchFromWXReq(const std::string& messageExt);
  static std::optional<std::string> launchFromWXReq();

  // Tests: no handler, no launch message.
  static void TEST_reset();

 private:
  std::weak_ptr<VNZelityHandleProtocol> handler_;
  std::optional<std::string> launchMessage_;
};
