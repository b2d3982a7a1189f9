// The app window's window groups, drags and window animations.
#include <algorithm>

#include "platform/core/engine/H5CoreWebviewGroup.h"
#include "platform/core/base/JLParse.h"
#include "platform/core/engine/QLRCoreAnimation.h"
#include "platform/core/engine/QLRCoreAnimationDelegate.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/ui/UIView.h"

namespace {
using P = ZPPluginParamHelper;
constexpr double kDefaultAnimationMilliseconds = 200;

// A window named by the page: its id, or its record {"uuid"} / {"id"}.
std::optional<std::string> windowIdOf(const nlohmann::json& value) {
  // A plain string is taken as it stands, even when empty. In a record a string "uuid" wins over
  // "id", and a "uuid" of another type is passed over so that "id" still gets its turn.
  if (value.is_string()) return value.get<std::string>();
  for (const char* key : {"uuid", "id"})
    if (const auto& id = P::member(value, key); id.is_string()) return id.get<std::string>();
  return std::nullopt;
}
}  // namespace

// An id already in the table now leads to the new group. The earlier one is not told, and it lives
// on only while someone else still holds it.
std::shared_ptr<H5CoreWebviewGroup> QLRCoreAppWindow::createWebviewGroup(
    const nlohmann::json& options, const std::string& withID,
    const std::vector<std::shared_ptr<QLRCoreAppFrame>>& withSubWebviews) {
  auto group = std::make_shared<H5CoreWebviewGroup>(withID, options, withSubWebviews);
  groups_[withID] = group;
  return group;
}

// Looks up with find, since indexing the map would leave an empty entry behind for each unknown
// id. An unknown id gives null.
std::shared_ptr<H5CoreWebviewGroup> QLRCoreAppWindow::getWebviewGroupByID(const std::string& groupID) const {
  auto found = groups_.find(groupID);
  return found == groups_.end() ? nullptr : found->second;
}

// Both ids must resolve. If either the group or the frame is missing, the call does nothing and
// reports nothing.
void QLRCoreAppWindow::appendWebviewGroup(const std::string& groupID, const std::string& toWebview) {
  auto group = getWebviewGroupByID(groupID);
  auto parent = getFrameByIDWithOutClosing(toWebview);
  if (group && parent) group->appendToFrame(parent);
}

// Appends the request to drags_ in call order with its five arguments unchanged. No id is checked
// or resolved to a frame at this point.
void QLRCoreAppWindow::dragWebview(const nlohmann::json& webview, const nlohmann::json& withOptions,
                                   const nlohmann::json& withBindWebview, const nlohmann::json& withJSTriggerWebview,
                                   const nlohmann::json& callbackId) {
  drags_.push_back({{"webview", webview},
                    {"options", withOptions},
                    {"bind", withBindWebview},
                    {"trigger", withJSTriggerWebview},
                    {"callbackId", callbackId}});
}

// Collects one Move for the named frame and perhaps one for its follower, puts both at their
// start, then animates them together so they share one duration and one completion. The completion
// belongs to the main frame: its action, its ids and the delegate call never concern the follower.
void QLRCoreAppWindow::animationWithWebview(const nlohmann::json& webview, const nlohmann::json& withFollowWebview,
                                            const std::shared_ptr<QLRCoreAnimationDelegate>& withDelegate,
                                            const std::string& withContext) {
  const auto id = windowIdOf(P::member(webview, "view"));
  auto frame = id ? getFrameByIDWithOutClosing(*id) : nullptr;
  if (!frame) return;
  // A negative duration counts as 0. The page speaks in milliseconds and UIView in seconds, so 300
  // becomes 0.3.
  const double seconds =
      std::max(0.0, P::getFloatValueInDict(webview, "duration", kDefaultAnimationMilliseconds)) / 1000;
  const std::string action = P::getStringValueInDict(webview, "action", "none");
  const double width = contentView()->bounds().size.width;
  transitions_.push_back({{"op", "animation"}, {"window", frame->frameID()}, {"type", action}, {"duration", seconds}});

  // Each moving window: where it starts and where it ends, along x.
  struct Move {
    std::shared_ptr<UIView> view;
    std::optional<double> from, to;
  };
  std::vector<Move> moves;
  // A frame that is not directly in the content view is shown first, so its view is in place
  // before it moves. "fromLeft" and "toLeft" are measured against the content view's width, and
  // one that yields no measurement stays empty, which later means "leave x alone".
  auto moveOf = [&](const std::shared_ptr<QLRCoreAppFrame>& moving, const nlohmann::json& animation) {
    const auto& styles = P::member(animation, "styles");
    if (moving->view()->superview() != contentView()) showFrame(moving);
    moves.push_back({moving->view(), JL_Parse_GetMeasurement(P::member(styles, "fromLeft"), width),
                     JL_Parse_GetMeasurement(P::member(styles, "toLeft"), width)});
  };
  moveOf(frame, webview);
  const auto followId = windowIdOf(P::member(withFollowWebview, "view"));
  // A follower equal to the main frame is dropped. Otherwise one view would be listed twice and
  // the second entry's positions would override the first's.
  if (auto follow = followId ? getFrameByIDWithOutClosing(*followId) : nullptr; follow && follow != frame)
    moveOf(follow, withFollowWebview);
  // The start positions are set outside the animation block, so the jump to them is not animated.
  // Unhiding matters for a view that an earlier "hide" left hidden.
  for (const auto& move : moves) {
    move.view->setHidden(false);
    if (!move.from) continue;
    CGRect placed = move.view->frame();
    placed.origin.x = *move.from;
    move.view->setFrame(placed);
  }

  // The completion keeps only a weak pointer and asks QLRCoreAnimation for the delegate again, so
  // it has to be registered before the animation can end.
  if (withDelegate) QLRCoreAnimation::Instance().trackDelegate(withDelegate);
  std::weak_ptr<QLRCoreAnimationDelegate> weakDelegate = withDelegate;
  std::weak_ptr<QLRCoreAppFrame> weakFrame = frame;
  UIView::animateWithDuration(
      seconds,
      [moves] {
        // The block owns a copy of the moves, because the local vector is gone once this method
        // returns. Only x changes: a view placed at 375 with a "toLeft" of 0 slides to 0 and keeps
        // its y and size.
        for (const auto& move : moves) {
          if (!move.to) continue;
          CGRect placed = move.view->frame();
          placed.origin.x = *move.to;
          move.view->setFrame(placed);
        }
      },
      [weakApp = app_, weakFrame, weakDelegate, action, withContext](bool finished) {
        auto app = weakApp.lock();
        auto animated = weakFrame.lock();
        // If the app or the frame went away during the animation, nothing is hidden or closed and
        // the delegate is not called.
        if (!app || !animated) return;
        // Both ids are read before "close" takes the frame down, so the delegate can still be told
        // which window ended.
        const std::string frameID = animated->frameID(), viewUUID = animated->viewUUID();
        if (action == "hide") animated->view()->setHidden(true);
        else if (action == "close") app->appWindow().closeFrame(animated, "none", 0);
        if (auto delegate = weakDelegate.lock() ? QLRCoreAnimation::Instance().trackedDelegate(weakDelegate) : nullptr)
          delegate->webViewAnimationDidEnd(frameID, viewUUID, finished, withContext);
      });
}
