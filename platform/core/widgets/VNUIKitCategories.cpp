#include "platform/core/widgets/VNUIKitCategories.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

int64_t vn_getStatusBarStyle(const UIApplication& application) {
  // Where controllers decide the bar's look, it shows the style of the controller on screen.
  if (auto showing = vn_findCurrentShowingViewController())
    if (showing->respondsToStatusBarAppearanceUpdate()) return showing->preferredStatusBarStyle();
  return application.statusBarStyle();
}

std::shared_ptr<UIViewController> vn_findCurrentShowingViewController() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return nullptr;
  auto current = window->rootViewController();
  for (int guard = 0; current && guard < 64; ++guard) {
    if (auto presented = current->presentedViewController()) {
      current = presented;
    } else if (auto nav = std::dynamic_pointer_cast<UINavigationController>(current); nav && nav->topViewController()) {
      current = nav->topViewController();
    } else {
      break;
    }
  }
  return current;
}
