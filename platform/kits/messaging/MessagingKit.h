#pragma once
// The messaging app's kit: the app registers once with its app id and universal link, then
// sends requests to the messaging app (or, without the app, authorises on the kit's own
// page) and hands the kit every URL and universal link opened on the app; the kit answers
// only those of the registered app id and link, to the delegate given. The messaging app
// itself is platform/device/MessagingApp. Process-wide; main thread only.
#include <functional>
#include <memory>
#include <string>

class MessagingKitDelegate;
class UIViewController;
struct MessagingAuthReq;
struct MessagingBaseReq;
struct NSUserActivity;

class MessagingKit {
 public:
  // Accepted for a non-empty app id and an https universal link; a refused registration
  // leaves the earlier one.
  static bool registerApp(const std::string& appId, const std::string& universalLink);
  static bool isAppInstalled();
  // Installed and able to take the kit's requests.
  static bool isAppSupportApi();
  static std::string getInstallUrl();

  // Sends the request to the messaging app; `completion` (may be null) learns whether the
  // kit took it: false without a registration or the app, or when the app refuses it.
  static void sendReq(const MessagingBaseReq& req, std::function<void(bool)> completion);
  // Authorises on the kit's own page, presented over `viewController`, without the app; the
  // response goes to `delegate`.
  static void sendAuthReq(const MessagingAuthReq& req, const std::shared_ptr<UIViewController>& viewController,
                          std::weak_ptr<MessagingKitDelegate> delegate, std::function<void(bool)> completion);

  // Each answers whether the URL or link was the messaging app's message to this app.
  static bool handleOpenURL(const std::string& url, MessagingKitDelegate& delegate);
  static bool handleOpenUniversalLink(const NSUserActivity& userActivity, MessagingKitDelegate& delegate);

  // Tests: no registration.
  static void TEST_reset();
};
