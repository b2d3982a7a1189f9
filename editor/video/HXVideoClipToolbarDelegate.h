#pragma once
// What the clip tool bar tells the controller; both optional. Main thread.
#include <optional>

#include "platform/runtime/Done.h"

class HXVideoClipToolbar;

class HXVideoClipToolbarDelegate {
 public:
  virtual ~HXVideoClipToolbarDelegate() = default;
  virtual std::optional<Done> hx_videoClipToolbarDidCancel(HXVideoClipToolbar&) { return std::nullopt; }
  virtual std::optional<Done> hx_videoClipToolbarDidFinish(HXVideoClipToolbar&) { return std::nullopt; }
};
