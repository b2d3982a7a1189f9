#pragma once
// The kit's own authorisation page, for phones without the messaging app: the user signs in
// on it (the simulated world answers through platform/device/MessagingApp), then it closes
// and hands the response to the delegate. Main thread only.
#include <memory>

#include "platform/kits/messaging/MessagingKitTypes.h"
#include "platform/ui/UIViewController.h"

class MessagingKitDelegate;
struct MessagingAppMessage;

class MessagingAuthPageController : public UIViewController {
 public:
  MessagingAuthPageController(MessagingAuthReq request, std::weak_ptr<MessagingKitDelegate> delegate);

  // Presents itself over `viewController` and starts the sign-in; false when it could not be
  // shown.
  bool showOver(const std::shared_ptr<UIViewController>& viewController, const std::string& appId,
                const std::string& universalLink);

 protected:
  void viewDidLoad() override;

 private:
  void finish(const MessagingAppMessage& answer);

  MessagingAuthReq request_;
  std::weak_ptr<MessagingKitDelegate> delegate_;
};
