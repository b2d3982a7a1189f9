/*
 * Keeps the options a view was made with and turns them into a frame when its window lays it out.
 */
#include "platform/core/nview/QLRNView.h"

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/MainThreadCheck.h"

void QLRNView::initWithOptions(const nlohmann::json& options) { options_ = options; }

void QLRNView::initWithFrame(const CGRect& frame, const nlohmann::json& withOptions,
                             const std::shared_ptr<ZPPlugin>& withJsContext) {
  VEXO_DCHECK_MAIN_THREAD();
  setFrame(frame);
  options_ = withOptions;
  JSContext_ = withJsContext;
}

void QLRNView::layoutInBounds(const CGRect& bounds) {
  bool error = false;
  const CGRect placed = ZPPluginParamHelper::getValueFromJSRect(
      options_.is_object() ? options_ : nlohmann::json::object(), bounds.size, &error);
  if (error) return;  // unreadable lengths leave the view where it is
  // The parsed rect is relative to the bounds' size alone, so their origin is added: left 10 in
  // bounds starting at x 5 gives x 15.
  setFrame(CGRect{{bounds.origin.x + placed.origin.x, bounds.origin.y + placed.origin.y}, placed.size});
}
