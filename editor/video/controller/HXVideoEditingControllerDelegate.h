#pragma once
// What the video editor reports to its caller, on the main thread; every operation is
// optional (the default answers std::nullopt, "not implemented"). The second cancel form is
// used only by a delegate that does not answer the first. The editor never dismisses itself:
// the delegate does. Held weakly.
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"

class HXVideoEdit;
class HXVideoEditingController;

class HXVideoEditingControllerDelegate {
 public:
  virtual ~HXVideoEditingControllerDelegate() = default;
  // hx_VideoEditingController:didFinishPhotoEdit:, null when nothing was edited.
  virtual std::optional<Done> hx_VideoEditingControllerDidFinishPhotoEdit(HXVideoEditingController&,
                                                                          const std::shared_ptr<HXVideoEdit>&) {
    return std::nullopt;
  }
  virtual std::optional<Done> hx_VideoEditingControllerDidCancel(HXVideoEditingController&) { return std::nullopt; }
  // hx_VideoEditingController:didCancelPhotoEdit:, always with null.
  virtual std::optional<Done> hx_VideoEditingControllerDidCancelPhotoEdit(HXVideoEditingController&,
                                                                          const std::shared_ptr<HXVideoEdit>&) {
    return std::nullopt;
  }
};
