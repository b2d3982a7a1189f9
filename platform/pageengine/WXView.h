#pragma once
// The plain view a native-page component shows when it builds no view of its own.
// Main thread only.
#include "platform/ui/UIView.h"

class WXView : public UIView {
 public:
  using UIView::UIView;
};
