/*
 * Keeps one registration for the process and uses it both to stamp outgoing requests and to
 * recognise incoming URLs and links. Outgoing requests are translated by MessagingKitMessages and
 * handed to the simulated app, or shown as a page by MessagingAuthPageController. Incoming URLs
 * are parsed against the registered id and link, then deliver picks the delegate method.
 * registerApp has to succeed before either way of sending can.
 */
#include "platform/kits/messaging/MessagingKit.h"

#include <strings.h>

#include "platform/device/MessagingApp.h"
#include "platform/kits/messaging/MessagingAuthPageController.h"
#include "platform/kits/messaging/MessagingKitDelegate.h"
#include "platform/kits/messaging/MessagingKitMessages.h"
#include "platform/ui/UIKitTypes.h"

namespace {
// An empty appId stands for "not registered"; both send methods test for it.
struct Registration {
  std::string appId;
  std::string universalLink;
};

Registration& registration() {
  static Registration current;
  return current;
}

void complete(const std::function<void(bool)>& completion, bool taken) {
  if (completion) completion(taken);
}

// Hands a message of the messaging app to the delegate; false for messages it does not know.
bool deliver(const std::optional<MessagingAppMessage>& message, MessagingKitDelegate& delegate) {
  if (!message) return false;
  if (message->kind == "launch") {
    delegate.onReq(MessagingKitMessages::launchRequest(*message));
    return true;
  }
  // Null for an unknown kind and also for an error code that is no integer, so such a message is
  // reported as not handled. The response lives only during the onResp call.
  if (auto response = MessagingKitMessages::response(*message)) {
    delegate.onResp(*response);
    return true;
  }
  return false;
}
}  // namespace

bool MessagingKit::registerApp(const std::string& appId, const std::string& universalLink) {
  if (appId.empty() || strncasecmp(universalLink.c_str(), "https://", 8) != 0) return false;
  registration() = {appId, universalLink};
  MessagingApp::current().registerApp(appId, universalLink);
  return true;
}

bool MessagingKit::isAppInstalled() { return MessagingApp::current().isInstalled(); }

bool MessagingKit::isAppSupportApi() { return isAppInstalled() && MessagingApp::current().supportsApi(); }

std::string MessagingKit::getInstallUrl() { return MessagingApp::current().installURL(); }

// The completion runs before this returns and tells only whether the request was taken. The user's
// answer arrives later, through handleOpenURL or handleOpenUniversalLink.
void MessagingKit::sendReq(const MessagingBaseReq& req, std::function<void(bool)> completion) {
  const Registration& r = registration();
  auto request = MessagingKitMessages::request(req, r.appId, r.universalLink);
  if (r.appId.empty() || !request || !isAppSupportApi()) return complete(completion, false);
  complete(completion, MessagingApp::current().receive(std::move(*request)));
}

void MessagingKit::sendAuthReq(const MessagingAuthReq& req, const std::shared_ptr<UIViewController>& viewController,
                               std::weak_ptr<MessagingKitDelegate> delegate, std::function<void(bool)> completion) {
  const Registration& r = registration();
  if (r.appId.empty()) return complete(completion, false);
  // This local pointer is the kit's only hold on the page. Once shown, the page lives through its
  // presenter; if showOver fails, it is destroyed on return.
  auto page = std::make_shared<MessagingAuthPageController>(req, std::move(delegate));
  complete(completion, page->showOver(viewController, r.appId, r.universalLink));
}

bool MessagingKit::handleOpenURL(const std::string& url, MessagingKitDelegate& delegate) {
  return deliver(MessagingAppURL::fromCallbackURL(url, registration().appId), delegate);
}

bool MessagingKit::handleOpenUniversalLink(const NSUserActivity& userActivity, MessagingKitDelegate& delegate) {
  const Registration& r = registration();
  return deliver(MessagingAppURL::fromUniversalLink(userActivity.webpageURL, r.universalLink, r.appId), delegate);
}

void MessagingKit::TEST_reset() { registration() = {}; }
