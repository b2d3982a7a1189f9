#pragma once
// Finding the swipe-down recognizer of the sheet a controller is presented in, so an
// editor can switch it off while it shows. Views report each recognizer added to them;
// those a sheet container gets are kept in a map with weak keys (the containers). Main
// thread only.
#include <memory>

#include "platform/foundation/NSMapTable.h"

class HXPresentationDropShadowViewProperty;
class UIGestureRecognizer;
class UIPanGestureRecognizer;
class UIView;
class UIViewController;

// Starts the tracking; once per process, further calls do nothing (the category's load).
void HXPresentation_load();
// What the tracking does for each recognizer added to a view.
void hx_presentation_track_addGestureRecognizer(UIView& view, const std::shared_ptr<UIGestureRecognizer>& recognizer);
// The map from sheet containers to what was kept for them.
NSMapTable<UIView, HXPresentationDropShadowViewProperty>& hx_presentationDropList();
// The recognizer kept for the first container holding the controller's view; null when none.
std::shared_ptr<UIPanGestureRecognizer> hx_dropShadowPanGestureRecognizer(UIViewController& controller);
