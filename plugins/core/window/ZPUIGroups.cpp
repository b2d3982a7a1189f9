// Pull-to-refresh (one kept callback per window, answered at every refresh end), bounce and
// window groups.
#include "plugins/core/window/ZPUI.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/H5CoreWebviewGroup.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "plugins/core/window/ZPUIActions.h"

using json = nlohmann::json;
using P = ZPPluginParamHelper;
using namespace zpui;

// ---- pull-to-refresh ----------------------------------------------------------------------

void ZPUI::JSWindow_setPullToRefresh(const json& args) {
  // The arguments arrive as [window id, [options, callback id]]. Options that are not an object
  // become a null value, which the frame still receives, so a bad value resets the header instead
  // of being skipped.
  if (!args.is_array() || args.empty()) return;
  const json options = param(args, 0).is_object() ? param(args, 0) : json();
  auto frame = targetWindow(args);
  if (!frame) return;
  // Without a callback id the one stored earlier for this window stays in force, and only the
  // header options change.
  if (const auto callbackId = P::stringValueOrNone(param(args, 1))) {
    // The table and the observer are made together, on the first callback. This check keeps it to
    // one observer however many windows are set up; a second one would answer every refresh end
    // twice.
    if (!m_pRefeshCBTrack) {
      m_pRefeshCBTrack.emplace();
      // The handler holds a weak reference, so the notification centre does not keep the plugin
      // alive, and an end that arrives after the plugin is gone is ignored.
      NSNotificationCenter::defaultCenter().addObserver(
          this, QLRCoreAppFrameRefreshTableHeaderEndNotificationKey,
          [weak = weakAs<ZPUI>()](const NSNotification& notification) {
            if (auto self = weak.lock()) self->JSWindowRefreshEnd(std::dynamic_pointer_cast<QLRCoreAppFrame>(notification.object));
          });
    }
    auto& callbacks = (*m_pRefeshCBTrack)[frame->frameID()];
    callbacks.clear();  // one callback per window: the latest
    callbacks.push_back(*callbackId);
  }
  frame->setPullToRefresh(options);
}

// Nothing is answered here. The page hears of it through JSWindowRefreshEnd, once the frame's
// notification arrives.
void ZPUI::JSWindow_beginPullToRefresh(const json& args) {
  if (auto frame = targetWindow(args)) frame->beginPullToRefresh(nullptr);
}

void ZPUI::JSWindow_endPullToRefresh(const json& args) {
  if (auto frame = targetWindow(args)) frame->endPullToRefresh(nullptr);
}

void ZPUI::JSWindowRefreshEnd(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  // Window ids are per app: another app's window of the same id is not this page's.
  if (!frame || !m_pRefeshCBTrack || frame->app() != appContext()) return;
  // Uses find, not operator[], so a window without a callback does not gain an empty entry.
  auto callbacks = m_pRefeshCBTrack->find(frame->frameID());
  if (callbacks == m_pRefeshCBTrack->end()) return;
  for (const auto& callbackId : callbacks->second) {
    auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK);
    // The same id is answered again at the next refresh end, so the result must not mark the
    // callback as finished.
    result.setKeepCallback(true);
    toCallback(callbackId, result.toJSONString());
  }
}

// ---- bounce -------------------------------------------------------------------------------

void ZPUI::JSWindow_setBounce(const json& args) {
  auto frame = targetWindow(args);
  // As with pull-to-refresh, anything but an object is passed on as null and clears the options.
  if (frame) frame->setBounce(param(args, 0).is_object() ? param(args, 0) : json());
}

void ZPUI::JSWindow_resetBounce(const json& args) {
  if (auto frame = targetWindow(args)) frame->resetBounce();
}

// ---- window groups ------------------------------------------------------------------------

void ZPUI::JSWindow_createGroup(const json& args) {
  auto window = appWindow();
  const auto groupId = P::stringValueOrNone(slot(args, 0));
  if (!window || !groupId) return;
  // Elements from which JSWindow_NWindow makes no window are left out, so a member's index can be
  // lower than its place in the page's list.
  std::vector<std::shared_ptr<QLRCoreAppFrame>> members;
  if (param(args, 0).is_array())
    for (const auto& element : param(args, 0))
      if (auto member = JSWindow_NWindow(element, false)) members.push_back(member);  // members load when shown
  // The callback id is kept on the calling page's frame under the group id. Creating the group
  // again without one erases the entry, so the new group does not inherit the old callback.
  if (auto self = JSFrameContext()) {
    if (const auto callbackId = P::stringValueOrNone(param(args, 2))) self->callBackHash()[*groupId] = *callbackId;
    else self->callBackHash().erase(*groupId);
  }
  window->createWebviewGroup(param(args, 1), *groupId, members);
}

void ZPUI::JSWindow_setSelectIndex(const json& args) {
  auto window = appWindow();
  const auto groupId = P::stringValueOrNone(slot(args, 0));
  // -1 is both the fallback and the refused value, so an explicit -1 does nothing either. Other
  // indexes, such as 7 in a group of two, are left for the group to judge.
  const int64_t index = P::getIntValue(param(args, 0), -1);
  if (!window || !groupId || index == -1) return;
  if (auto group = window->getWebviewGroupByID(*groupId)) group->setSelectIndex(index);
}

void registerZPUIGroupActions(ClassBuilder<ZPUI>& builder) {
  using S = ZPUI;
  builder.method("JSWindow_setPullToRefresh:", &S::JSWindow_setPullToRefresh)
      .method("JSWindow_beginPullToRefresh:", &S::JSWindow_beginPullToRefresh)
      .method("JSWindow_endPullToRefresh:", &S::JSWindow_endPullToRefresh)
      .method("JSWindow_setBounce:", &S::JSWindow_setBounce)
      .method("JSWindow_resetBounce:", &S::JSWindow_resetBounce)
      .method("JSWindow_createGroup:", &S::JSWindow_createGroup)
      .method("JSWindow_setSelectIndex:", &S::JSWindow_setSelectIndex);
}
