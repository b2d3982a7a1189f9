#pragma once
// What the editor keeps for a sheet presentation's container view: its swipe-down pan
// recognizer, weakly. Main thread only.
#include <memory>

#include "platform/runtime/NSObject.h"

class UIPanGestureRecognizer;

class HXPresentationDropShadowViewProperty : public NSObject {
 public:
  std::weak_ptr<UIPanGestureRecognizer> hx_dropShadowPanGestureRecognizer;
};
