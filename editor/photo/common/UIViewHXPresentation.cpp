/*
 * Remembers the pan recognizer of each sheet container as it is added, and later finds the one for
 * a controller by looking for a container above its view. Tracking has to be started before a
 * sheet is presented, because only recognizers added afterwards are reported.
 */
#include "editor/photo/common/UIViewHXPresentation.h"

#include <mutex>

#include "editor/photo/common/HXPresentationDropShadowViewProperty.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UISheetContainerView.h"
#include "platform/ui/UIViewController.h"

void HXPresentation_load() {
  // A second registration would handle each added recognizer twice.
  static std::once_flag once;
  std::call_once(once, [] { UIView::addGestureRecognizerObserver(hx_presentation_track_addGestureRecognizer); });
}

void hx_presentation_track_addGestureRecognizer(UIView& view, const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer);
  if (!pan || !dynamic_cast<UISheetContainerView*>(&view)) return;
  auto property = std::make_shared<HXPresentationDropShadowViewProperty>();
  property->hx_dropShadowPanGestureRecognizer = pan;
  // A container has one entry, so a later pan added to it takes the place of the earlier one.
  hx_presentationDropList().setObject(property, view.selfAs<UIView>());
}

NSMapTable<UIView, HXPresentationDropShadowViewProperty>& hx_presentationDropList() {
  static NSMapTable<UIView, HXPresentationDropShadowViewProperty> map;
  return map;
}

std::shared_ptr<UIPanGestureRecognizer> hx_dropShadowPanGestureRecognizer(UIViewController& controller) {
  // Asking for view() would load it; a controller whose view is not loaded cannot be in a sheet
  // yet.
  if (!controller.isViewLoaded()) return nullptr;
  auto view = controller.view();
  auto& map = hx_presentationDropList();
  for (const auto& container : map.keys())
    if (view->isDescendantOfView(container.get())) return map.objectForKey(container)->hx_dropShadowPanGestureRecognizer.lock();
  // Null is also the result above when the container is still known but its recognizer, held
  // weakly, is gone.
  return nullptr;
}
