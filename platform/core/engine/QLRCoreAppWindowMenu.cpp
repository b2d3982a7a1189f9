// The app window's navigation menu and title bar.
#include "platform/core/engine/QLRCoreAppWindow.h"

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/widgets/VNQANavMenuStore.h"
#include "platform/core/widgets/VNQANavMenuView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
constexpr double kBarHeight = 44;
}  // namespace

void QLRCoreAppWindow::showMenu(const std::shared_ptr<VNQANavMenuStore>& store, std::function<void()> clickBlock,
                                std::function<void(int64_t)> doneBlock, std::function<void()> dismissBlock) {
  dismissMenu();
  if (!store) return;
  showMenuStore_ = store;
  std::shared_ptr<UIView> parent = UIApplication::sharedApplication()->keyWindow();
  if (!parent) parent = contentView();
  auto menu = VNQANavMenuView::menuWithStore(store);
  menu->setFrame(parent->bounds());
  menuDismissBlock_ = std::move(dismissBlock);
  // The menu's blocks reach the window through the menu they belong to: once it is gone
  // (dismissed, or replaced) they do nothing.
  std::weak_ptr<VNQANavMenuView> weakMenu = menu;
  auto finish = [weakApp = app_, weakMenu] {
    auto app = weakApp.lock();
    if (!app) return;
    auto& window = app->appWindow();
    if (window.menuView_ && window.menuView_ == weakMenu.lock()) window.dismissMenu();
  };
  menu->onHeader = [click = std::move(clickBlock), finish] {
    if (click) click();
    finish();
  };
  menu->onItem = [choose = std::move(doneBlock), finish](int64_t index) {
    if (choose) choose(index);
    finish();
  };
  menu->onCover = finish;
  menuView_ = menu;
  parent->addSubview(menu);
}

void QLRCoreAppWindow::dismissMenu() {
  auto menu = std::move(menuView_);
  auto dismissed = std::move(menuDismissBlock_);
  menuView_.reset();
  menuDismissBlock_ = nullptr;
  if (!menu) return;
  menu->removeFromSuperview();
  // Letting the blocks go releases what they keep alive (the plugin that showed the menu).
  menu->onHeader = nullptr;
  menu->onItem = nullptr;
  menu->onCover = nullptr;
  if (dismissed) dismissed();
}

CGRect QLRCoreAppWindow::getBarRect() const {
  if (!barVisible_) return CGRect{};
  const double width = UIScreen::mainScreen().bounds().size.width;
  double top = 0;
  if (auto window = UIApplication::sharedApplication()->keyWindow()) top = window->windowSafeAreaInsets().top;
  return CGRectMake(0, top, width, kBarHeight);
}
