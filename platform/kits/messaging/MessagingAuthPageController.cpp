/*
 * Shows a sign-in page over another view controller and passes the simulated app's answer to a
 * delegate. showOver presents the page first and asks for an answer only once the page is really
 * up. That answer comes back to finish, which dismisses the page and then calls onResp. The
 * delegate is held weakly, so the page does not keep it alive.
 */
#include "platform/kits/messaging/MessagingAuthPageController.h"

#include "platform/device/MessagingApp.h"
#include "platform/kits/messaging/MessagingKitDelegate.h"
#include "platform/kits/messaging/MessagingKitMessages.h"
#include "platform/ui/UILabel.h"

MessagingAuthPageController::MessagingAuthPageController(MessagingAuthReq request,
                                                         std::weak_ptr<MessagingKitDelegate> delegate)
    : request_(std::move(request)), delegate_(std::move(delegate)) {
  setTitle("Sign in");
}

void MessagingAuthPageController::viewDidLoad() {
  // The width leaves a margin of 20 on both sides: a view 320 wide gives a label 280 wide.
  auto label = std::make_shared<UILabel>(CGRect{20, 120, view()->bounds().size.width - 40, 40});
  label->setText("Sign in with your messaging account");
  label->setTextAlignment(NSTextAlignmentCenter);
  view()->addSubview(label);
}

bool MessagingAuthPageController::showOver(const std::shared_ptr<UIViewController>& viewController,
                                           const std::string& appId, const std::string& universalLink) {
  if (!viewController) return false;
  auto self = selfAs<MessagingAuthPageController>();
  viewController->presentViewController(self, true);
  if (viewController->presentedViewController() != self) return false;  // not on screen, or busy
  MessagingApp::current().answerOnAuthPage(MessagingKitMessages::authRequest(request_, appId, universalLink),
                                           [weak = weakAs<MessagingAuthPageController>()](const MessagingAppMessage& answer) {
                                             // The weak capture means a waiting answer does not
                                             // keep a closed page alive; if the page is gone, the
                                             // answer is dropped.
                                             if (auto page = weak.lock()) page->finish(answer);
                                           });
  return true;
}

void MessagingAuthPageController::finish(const MessagingAppMessage& answer) {
  auto self = selfAs<MessagingAuthPageController>();  // dismissing drops the presenter's hold
  dismissViewControllerAnimated(true);
  auto response = MessagingKitMessages::authResponse(answer);
  auto delegate = delegate_.lock();
  // An answer that is no readable "auth" message closes the page without a call to the delegate.
  if (response && delegate) delegate->onResp(*response);
}
