#pragma once
// Told when a drag handle's drag begins, moves and ends. Each operation is optional (the
// handle asks before each call): the default answers std::nullopt. Held weakly. Main thread only.
#include <optional>

#include "platform/runtime/Done.h"

class HXResizeControl;

class hx_resizeConrolDelegate {
 public:
  virtual ~hx_resizeConrolDelegate() = default;
  virtual std::optional<Done> hx_resizeConrolDidBeginResizing(HXResizeControl&) { return std::nullopt; }
  virtual std::optional<Done> hx_resizeConrolDidResizing(HXResizeControl&) { return std::nullopt; }
  virtual std::optional<Done> hx_resizeConrolDidEndResizing(HXResizeControl&) { return std::nullopt; }
};
