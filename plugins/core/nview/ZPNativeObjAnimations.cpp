// Transitions between two native views: startAnimation:, clearAnimation: and the views they
// move, found or made from the page's view descriptions.
#include "plugins/core/nview/ZPNativeObj.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/nview/ZPNativeView.h"
#include "platform/core/base/ZPObject.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "plugins/core/nview/ZPBitmapObj.h"
#include "plugins/core/nview/ZPNVAnimation.h"
#include "plugins/core/nview/ZPNativeObjActions.h"

using nlohmann::json;
using P = ZPPluginParamHelper;

namespace {
// A callback id as the page put it: text, or a whole number.
std::string callbackIdIn(const json& slot) {
  // A number becomes its decimal text, so 7 gives "7". Anything else, such as null or 1.5, gives
  // an empty id, and startAnimation then sends no answer.
  if (slot.is_string()) return slot.get<std::string>();
  if (slot.is_number_integer()) return std::to_string(slot.get<int64_t>());
  return {};
}
}  // namespace

std::shared_ptr<ZPNativeView> ZPNativeObj::genViewWithJSON(const json& json) {
  auto app = appContext();
  if (!json.is_object() || !app) return nullptr;
  auto& window = app->appWindow();
  const auto& viewId = P::member(json, "viewId");
  // An id that names no view does not end the search: the bitmap and texts of the same description
  // are still tried.
  if (viewId.is_string()) {
    const auto id = viewId.get<std::string>();
    if (auto view = window.getNativeViewById(id)) return view;
    if (auto view = window.getNativeViewByJSId(id)) return view;
  }
  const auto& uuid = P::member(json, "uuid");
  auto bitmap = uuid.is_string() ? bitmapById(uuid.get<std::string>()) : nullptr;
  const auto& texts = P::member(json, "texts");
  const std::string text = P::getStringValueInDict(texts, "value", "");
  if (!bitmap && text.empty()) return nullptr;

  // Each call that gets here makes another view, even for a description seen before.
  auto view = window.createNativeViewById(ZPObject::genUUID("N__nativeView"), std::nullopt, nullptr, std::nullopt);
  if (bitmap) view->drawImage(bitmap->imgObj(), nullptr, nullptr, std::nullopt);
  if (!text.empty())
    view->drawText(text, false, P::member(texts, "textRect"), P::member(texts, "textStyles"), std::nullopt);
  return view;
}

void ZPNativeObj::startAnimation(const ZPMethod& method) {
  auto app = appContext();
  auto first = genViewWithJSON(method.getArgumentAtIndex(1));
  if (!first || !app) return;
  auto options = ZPNVAnimationOptions::optionsWithJSON(method.getArgumentAtIndex(0));
  std::shared_ptr<ZPNativeView> second;
  // A slide moves the first view alone, so the second description is not read; reading it could
  // make a view that is never shown.
  if (options.type != ZPNVAnimationOptions::SlideInRight && options.type != ZPNVAnimationOptions::SlideOutRight) {
    second = genViewWithJSON(method.getArgumentAtIndex(2));
    // A pop without a view to push over is a slide of the first view.
    if (!second) options.type = options.type == ZPNVAnimationOptions::PopOut ? ZPNVAnimationOptions::SlideOutRight
                                                                             : ZPNVAnimationOptions::SlideInRight;
  }

  // Read before showNView, which changes both: these are the states a later clear goes back to.
  const bool firstHidden = first->isHidden(), firstInSuperview = first->superview() != nullptr;
  const bool secondHidden = second && second->isHidden(), secondInSuperview = second && second->superview();

  auto& window = app->appWindow();
  // With only the second view on screen, the first is slipped in beneath it. Otherwise the first
  // goes on top, and showing the second afterwards puts that one above it.
  if (second && second->superview() && !first->superview()) window.showNView(first, second);
  else window.showNView(first);
  if (second) window.showNView(second);

  const std::string callbackId = callbackIdIn(method.getArgumentAtIndex(3));
  // The animations belong to this object, so their end handler holds it weakly; a strong hold
  // could keep both alive. When the destructor does the undoing, the lock fails and no answer goes
  // out.
  std::weak_ptr<ZPNativeObj> weak = weakAs<ZPNativeObj>();
  auto animation = ZPNVAnimation::beginAnimationView(second, first, options, [weak, callbackId](const auto&) {
    auto self = weak.lock();
    if (self && !callbackId.empty()) self->toSucessCallback(callbackId, int64_t{0});
  });
  // The second view is the top one, the first the bottom one. A slide has no top view, and both
  // its flags are then false.
  animation->setTopViewHidden(secondHidden);
  animation->setTopViewInSuperview(secondInSuperview);
  animation->setBottomViewHidden(firstHidden);
  animation->setBottomViewInSuperview(firstInSuperview);
  NVAnimations_.push_back(std::move(animation));
}

void ZPNativeObj::clearAnimation(const ZPMethod&) { clearNVAnimations(); }

void ZPNativeObj::clearNVAnimations() {
  // Taken first: undoing may end other transitions' animations, whose ends run at once.
  auto animations = std::move(NVAnimations_);
  // A moved-from vector has no promised content, so it is emptied outright before anything is
  // undone.
  NVAnimations_.clear();
  // When two transitions moved the same view, the later one is undone last and its starting place
  // stands.
  for (const auto& animation : animations) animation->clearAnimation();
}

void registerZPNativeObjAnimationActions(ClassBuilder<ZPNativeObj>& builder) {
  builder.method("startAnimation:", &ZPNativeObj::startAnimation)
      .method("clearAnimation:", &ZPNativeObj::clearAnimation);
}
