/*
 * Keeps one current menu for the process and the settings applied to new ones. Each show call goes
 * through replaceWith, which dismisses the current menu, builds another from the rows and stored
 * settings, and makes it current before it is shown. Setters write to the shared settings, and
 * some also change the current menu.
 */
#include "editor/photo/bars/WCDropMenu.h"

#include "platform/foundation/MainThreadCheck.h"

std::shared_ptr<WCDropMainMenu>& WCDropMenu::current() {
  // Returned by reference, so callers replace or clear the current menu through it.
  static std::shared_ptr<WCDropMainMenu> menu;
  return menu;
}

WCDropMainMenuPropertys& WCDropMenu::WCDrapMainMenuPropertys() {
  static WCDropMainMenuPropertys settings;
  return settings;
}

std::shared_ptr<WCDropMainMenu> WCDropMenu::WCDropMainMenuWithItems(const Items& items) {
  auto menu = WCDropMainMenu::init();
  menu->setDisplayMaxNum(0);
  const auto& settings = WCDrapMainMenuPropertys();
  // A setting never stored is skipped, which leaves the menu's own default in force.
  if (settings.WCDropMainMenu_autoDismiss) menu->setAutoDismiss(*settings.WCDropMainMenu_autoDismiss);
  if (settings.WCDropMainMenu_backgroundColor) menu->setContainerViewbackgroundColor(*settings.WCDropMainMenu_backgroundColor);
  if (settings.WCDropMainMenu_direction) menu->setDirection(*settings.WCDropMainMenu_direction);
  for (const auto& item : items) menu->addItem(item);
  return menu;
}

std::shared_ptr<WCDropMainMenu> WCDropMenu::replaceWith(const Items& items) {
  VEXO_DCHECK_MAIN_THREAD();
  // Without animation, so the old cover is removed before the new menu adds its own.
  dismissWithAnimated(false);
  current() = WCDropMainMenuWithItems(items);
  return current();
}

void WCDropMenu::showInView(const std::shared_ptr<UIView>& view, const Items& items) { replaceWith(items)->showInView(view); }

void WCDropMenu::showFromPoint(CGPoint point, const Items& items) { replaceWith(items)->showFromPoint(point); }

void WCDropMenu::dismissWithAnimated(bool animated) {
  VEXO_DCHECK_MAIN_THREAD();
  // The holder is emptied first: isOnShow is false while the closing animation still runs, and a
  // second dismiss finds nothing to do.
  if (auto menu = std::exchange(current(), nullptr)) menu->dismissWithAnimated(animated);
}

void WCDropMenu::setAutoDismiss(bool autoDismiss) {
  WCDrapMainMenuPropertys().WCDropMainMenu_autoDismiss = autoDismiss;
  if (auto& menu = current()) menu->setAutoDismiss(autoDismiss);
}

void WCDropMenu::setBackgroundColor(const UIColor& color) {
  WCDrapMainMenuPropertys().WCDropMainMenu_backgroundColor = color;
  if (auto& menu = current()) menu->setContainerViewbackgroundColor(color);
}

// Frame, arrow and outline are worked out from the direction during showing, so a menu already up
// is left alone.
void WCDropMenu::setDirection(uint64_t direction) { WCDrapMainMenuPropertys().WCDropMainMenu_direction = direction; }

void WCDropMenu::TEST_reset() {
  // Only drops the reference; a menu still on its cover is not dismissed by this.
  current().reset();
  WCDrapMainMenuPropertys() = {};
}
