/*
 * Passes opened URLs and universal links to the current handler, and keeps the launch message
 * beside it in one process-wide object. Each hand-off first turns the weak handler into a strong
 * one, so the provider stays alive through the call.
 */
#include "platform/core/engine/VNZelityHandleMediator.h"

#include "platform/foundation/MainThreadCheck.h"

VNZelityHandleMediator& VNZelityHandleMediator::sharedMediator() {
  static VNZelityHandleMediator mediator;
  return mediator;
}

bool VNZelityHandleMediator::handleOpenURL(const std::string& url) {
  VEXO_DCHECK_MAIN_THREAD();
  auto handler = vnzelity_wxHandler();
  return handler && handler->vnzelity_handleOpenURL(url);
}

bool VNZelityHandleMediator::handleOpenUniversalLink(const NSUserActivity& userActivity) {
  VEXO_DCHECK_MAIN_THREAD();
  auto handler = vnzelity_wxHandler();
  return handler && handler->vnzelity_handleOpenUniversalLink(userActivity);
}

void VNZelityHandleMediator::setLaunchFromWXReq(const std::string& messageExt) {
  // A later launch replaces the message; reading it does not clear it.
  sharedMediator().launchMessage_ = messageExt;
}

std::optional<std::string> VNZelityHandleMediator::launchFromWXReq() { return sharedMediator().launchMessage_; }

void VNZelityHandleMediator::TEST_reset() {
  sharedMediator().handler_.reset();
  sharedMediator().launchMessage_.reset();
}
