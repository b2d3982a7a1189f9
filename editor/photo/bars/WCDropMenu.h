#pragma once
// The drop-down menu's facade: one menu shown at a time, and settings that every later menu
// takes. Process-wide; main thread only. It holds the current menu until the next show or a
// dismiss, also after the menu closed itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "editor/photo/bars/WCDropMainMenu.h"

// The shared settings, each absent until set.
struct WCDropMainMenuPropertys {
  std::optional<bool> WCDropMainMenu_autoDismiss;
  std::optional<UIColor> WCDropMainMenu_backgroundColor;
  std::optional<uint64_t> WCDropMainMenu_direction;
};

class WCDropMenu {
 public:
  using Items = std::vector<WCDropMainMenu::Item>;

  // Close the current menu at once and show a new one of the rows.
  static void showInView(const std::shared_ptr<UIView>& view, const Items& items);
  static void showFromPoint(CGPoint point, const Items& items);  // key-window coordinates
  static void dismiss() { dismissWithAnimated(true); }
  static void dismissWithAnimated(bool animated);
  static bool isOnShow() { return bool(current()); }
  // Stored and applied to the current menu at once.
  static void setAutoDismiss(bool autoDismiss);
  static void setBackgroundColor(const UIColor& color);
  // Stored only: from the next showing on.
  static void setDirection(uint64_t direction);
  static WCDropMainMenuPropertys& WCDrapMainMenuPropertys();
  // A menu of all the rows (displayMaxNum 0) with the stored settings.
  static std::shared_ptr<WCDropMainMenu> WCDropMainMenuWithItems(const Items& items);

  // Forget the current menu and the settings.
  static void TEST_reset();

 private:
  static std::shared_ptr<WCDropMainMenu>& current();
  static std::shared_ptr<WCDropMainMenu> replaceWith(const Items& items);
};
