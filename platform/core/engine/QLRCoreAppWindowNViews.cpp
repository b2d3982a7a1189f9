// The app window's native views: made, kept, shown, hidden and closed by id.
#include "platform/core/engine/QLRCoreAppWindow.h"

#include <algorithm>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/nview/ZPNativeImageSliderView.h"
#include "platform/core/nview/ZPNativeNavigationbar.h"
#include "platform/core/nview/ZPNativeView.h"
#include "platform/ui/UIView.h"


// Keeps ids unique by closing the view that already has this one. The new view is only registered,
// and it joins the view tree when showNView is called.
std::shared_ptr<ZPNativeView> QLRCoreAppWindow::createNativeViewById(const std::string& viewUUID,
                                                                     const std::optional<std::string>& withJSId,
                                                                     const nlohmann::json& withStyles,
                                                                     const std::optional<std::string>& viewType) {
  if (auto old = getNativeViewById(viewUUID)) closeNView(old);
  auto view = std::make_shared<ZPNativeView>(viewUUID, withJSId, withStyles);
  view->setIdentity(viewType);
  // An absent viewType compares unequal to the text, so it gives a plain native view without a
  // slider.
  if (viewType == "ImageSlider") {
    auto slider = ZPNativeImageSliderView::initWithOptions(view->options());
    slider->setPathContext(app_.lock());  // a page names its pictures: the app's read rule holds
    view->setImageSlider(slider);
  }
  nativeViews_.push_back(view);
  return view;
}

// Walks the list from the oldest view and gives null when no id matches.
std::shared_ptr<ZPNativeView> QLRCoreAppWindow::getNativeViewById(const std::string& viewUUID) const {
  for (const auto& view : nativeViews_)
    if (view->viewUUID() == viewUUID) return view;
  return nullptr;
}

// Creation replaces views by viewUUID, not by this name, so several may share one. The earliest
// created wins.
std::shared_ptr<ZPNativeView> QLRCoreAppWindow::getNativeViewByJSId(const std::string& jsId) const {
  for (const auto& view : nativeViews_)
    if (view->viewName() == jsId) return view;
  return nullptr;
}

void QLRCoreAppWindow::showNView(const std::shared_ptr<ZPNativeView>& view) { showNView(view, nullptr); }

void QLRCoreAppWindow::showNView(const std::shared_ptr<ZPNativeView>& view,
                                 const std::shared_ptr<ZPNativeView>& belowNView) {
  if (!view) return;
  if (view->belongTo() == 3 && view->superview()) {  // placed in a frame: it stays there
    view->setHidden(false);
    return;
  }
  auto content = contentView();
  // The sibling counts only if it is another view directly in the content view. In all other cases
  // the order falls back to the front: a new arrival is added on top, and one already there is
  // raised.
  if (belowNView && belowNView != view && belowNView->superview() == content)
    content->insertSubviewBelow(view, belowNView);
  else if (view->superview() != content)
    content->addSubview(view);
  else
    content->bringSubviewToFront(view);
  view->setHidden(false);
  // From here the view belongs to the content view. Clearing the parent keeps closeNView from
  // looking for a frame that no longer holds it. Layout comes last because it needs the superview
  // set above.
  view->setBelongTo(2);
  view->setParent(std::nullopt);
  view->layoutInSuperview();
}

// The view stays in the table and in its superview, so its id still finds it and showNView can
// bring it back.
void QLRCoreAppWindow::hiddenNView(const std::shared_ptr<ZPNativeView>& view) {
  if (view) view->setHidden(true);
}

void QLRCoreAppWindow::closeNView(const std::shared_ptr<ZPNativeView>& view) {
  if (!view) return;
  auto keep = view;  // the table may hold the last reference
  // A frame that holds it lets go too, or its list would keep offering a closed view.
  if (view->parent())
    if (auto frame = getFrameByID(*view->parent())) frame->removedNView(std::static_pointer_cast<UIView>(view));
  view->removeFromSuperview();
  view->setContext(nullptr);
  // Matches by pointer, so a view that was never in the table, or was closed before, leaves the
  // list unchanged.
  nativeViews_.erase(std::remove(nativeViews_.begin(), nativeViews_.end(), view), nativeViews_.end());
}

void QLRCoreAppWindow::layoutNView(const std::shared_ptr<ZPNativeView>& view) {
  if (view) view->layoutInSuperview();
}

// Follows the same id rule as createNativeViewById. The parent is recorded so that closeNView can
// tell that frame to let go of the bar; putting the bar into a view is left to the caller.
std::shared_ptr<ZPNativeNavigationbar> QLRCoreAppWindow::createNavigationbarById(
    const std::string& viewUUID, const nlohmann::json& withStyles, const std::string& inFrame,
    const std::shared_ptr<ZPNativeViewContext>& withJsContext) {
  if (auto old = getNativeViewById(viewUUID)) closeNView(old);
  auto bar = std::make_shared<ZPNativeNavigationbar>(viewUUID, withStyles, inFrame);
  bar->setContext(withJsContext);
  bar->setParent(inFrame);
  nativeViews_.push_back(bar);
  return bar;
}
