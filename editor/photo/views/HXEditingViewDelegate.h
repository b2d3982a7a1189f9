#pragma once
// What the editing view tells its controller: the start and end of an edit gesture, and the
// opening and closing of clipping mode. The first two are required; the clip events are
// optional (the default answers std::nullopt). Held weakly. Main thread only.
#include <optional>

#include "platform/runtime/Done.h"

class HXEditingView;

class HXEditingViewDelegate {
 public:
  virtual ~HXEditingViewDelegate() = default;
  virtual void hx_EditingViewWillBeginEditing(HXEditingView& view) = 0;
  virtual void hx_EditingViewDidEndEditing(HXEditingView& view) = 0;
  virtual std::optional<Done> hx_EditingViewWillAppearClip(HXEditingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_EditingViewDidAppearClip(HXEditingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_EditingViewWillDisappearClip(HXEditingView&) { return std::nullopt; }
  virtual std::optional<Done> hx_EditingViewDidDisappearClip(HXEditingView&) { return std::nullopt; }
};
