/*
 * Replaces two rotation answers of the navigation controller through the class table, reading the
 * engine and the top controller anew at each call.
 */
#include "app/UINavigationControllerOrient.h"

#include "app/ViewController.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UINavigationController.h"

bool UINavigationController_Orient_shouldAutorotate(UINavigationController&) {
  auto core = QLRCore::Instance();
  // Without an engine there is no lock, so rotation stays allowed.
  return !(core && core->lockScreen());
}

int64_t UINavigationController_Orient_supportedInterfaceOrientations(UINavigationController& nav) {
  // The cast also accepts subclasses; an empty stack gives null and falls through to portrait.
  if (auto root = std::dynamic_pointer_cast<ViewController>(nav.topViewController()))
    return root->supportedInterfaceOrientations();
  return UIInterfaceOrientationMaskPortrait;
}

void registerUINavigationControllerOrient(ClassTable& table) {
  table.extend<UINavigationController>("UINavigationController")
      .method("shouldAutorotate", &UINavigationController_Orient_shouldAutorotate)
      .method("supportedInterfaceOrientations", &UINavigationController_Orient_supportedInterfaceOrientations);
}
