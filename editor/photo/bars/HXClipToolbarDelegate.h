#pragma once
// Told of each tap on the clip toolbar. Every operation is optional (the toolbar asks before
// each call): the default answers std::nullopt, "not implemented". Held weakly. Main thread only.
#include <optional>

#include "platform/runtime/Done.h"

class HXClipToolbar;

class HXClipToolbarDelegate {
 public:
  virtual ~HXClipToolbarDelegate() = default;
  virtual std::optional<Done> hx_clipToolbarDidCancel(HXClipToolbar&) { return std::nullopt; }
  virtual std::optional<Done> hx_clipToolbarDidFinish(HXClipToolbar&) { return std::nullopt; }
  virtual std::optional<Done> hx_clipToolbarDidReset(HXClipToolbar&) { return std::nullopt; }
  virtual std::optional<Done> hx_clipToolbarDidRotate(HXClipToolbar&) { return std::nullopt; }
  virtual std::optional<Done> hx_clipToolbarDidAspectRatio(HXClipToolbar&) { return std::nullopt; }
};
