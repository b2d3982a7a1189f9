// The title bar's search input and buttons: the page's argument list goes on to the window.
#include "plugins/core/window/ZPUI.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreAppFrame.h"
#include "plugins/core/window/ZPUIActions.h"

using json = nlohmann::json;

// Finds the window that a page's arguments name and hands it the whole argument list, leaving the
// title bar parameters for the frame to read. If targetWindow finds no window, the setters do
// nothing and the getter returns no result. The five button actions share one dispatcher, which
// picks the frame method by number, and the registration at the end ties the methods to the names
// they are called by.
void ZPUI::JSWindow_setTitleNViewSearchInputFocus(const json& args) {
  if (auto frame = targetWindow(args)) frame->setTitleNViewSearchInputFocus(args);
}

void ZPUI::JSWindow_setTitleNViewSearchInputText(const json& args) {
  if (auto frame = targetWindow(args)) frame->setTitleNViewSearchInputText(args);
}

// No window gives an absent result, which differs from an empty input. Text goes through
// resultWithString, so a page sees hello as "hello" with its quotes.
ZPSyncResult ZPUI::JSWindow_Sync_getTitleNViewSearchInputText(const json& args) {
  auto frame = targetWindow(args);
  if (!frame) return std::nullopt;
  return resultWithString(frame->getTitleNViewSearchInputText(args));
}

// The numbers are private to this switch and the five one-line methods below, so both must change
// together. Any other number does nothing.
void ZPUI::titleNViewButtonCom(const json& args, int64_t str) {
  auto frame = targetWindow(args);
  if (!frame) return;
  switch (str) {
    case 1: frame->setTitleNViewButtonBadge(args); break;
    case 2: frame->removeTitleNViewButtonBadge(args); break;
    case 3: frame->showTitleNViewButtonRedDot(args); break;
    case 4: frame->hideTitleNViewButtonRedDot(args); break;
    case 5: frame->setTitleNViewButtonStyle(args); break;
    default: break;
  }
}

void ZPUI::JSWindow_setTitleNViewButtonBadge(const json& args) { titleNViewButtonCom(args, 1); }
void ZPUI::JSWindow_removeTitleNViewButtonBadge(const json& args) { titleNViewButtonCom(args, 2); }
void ZPUI::JSWindow_showTitleNViewButtonRedDot(const json& args) { titleNViewButtonCom(args, 3); }
void ZPUI::JSWindow_hideTitleNViewButtonRedDot(const json& args) { titleNViewButtonCom(args, 4); }
void ZPUI::JSWindow_setTitleNViewButtonStyle(const json& args) { titleNViewButtonCom(args, 5); }

// Names carry the JSWindow_ prefix and a closing colon, so the page action
// setTitleNViewButtonBadge is found as JSWindow_setTitleNViewButtonBadge:. A new action needs its
// entry here besides its method.
void registerZPUITitleBarActions(ClassBuilder<ZPUI>& builder) {
  using S = ZPUI;
  builder.method("JSWindow_setTitleNViewSearchInputFocus:", &S::JSWindow_setTitleNViewSearchInputFocus)
      .method("JSWindow_setTitleNViewSearchInputText:", &S::JSWindow_setTitleNViewSearchInputText)
      .method("JSWindow_Sync_getTitleNViewSearchInputText:", &S::JSWindow_Sync_getTitleNViewSearchInputText)
      .method("JSWindow_setTitleNViewButtonStyle:", &S::JSWindow_setTitleNViewButtonStyle)
      .method("JSWindow_setTitleNViewButtonBadge:", &S::JSWindow_setTitleNViewButtonBadge)
      .method("JSWindow_removeTitleNViewButtonBadge:", &S::JSWindow_removeTitleNViewButtonBadge)
      .method("JSWindow_showTitleNViewButtonRedDot:", &S::JSWindow_showTitleNViewButtonRedDot)
      .method("JSWindow_hideTitleNViewButtonRedDot:", &S::JSWindow_hideTitleNViewButtonRedDot);
}
