#pragma once
// What the photo editor reports to its caller, on the main thread. The cancel and the finish
// are required; the second cancel form is optional (the default answers std::nullopt) and
// is used only by a delegate that does not answer the first. The editor never dismisses
// itself: the delegate does. Held weakly.
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"

class HXPhotoEdit;
class HXPhotoEditingController;

class HXPhotoEditingControllerDelegate {
 public:
  virtual ~HXPhotoEditingControllerDelegate() = default;
  // hx_PhotoEditingControllerDidCancel:; std::nullopt: the delegate does not answer it.
  virtual std::optional<Done> hx_PhotoEditingControllerDidCancel(HXPhotoEditingController&) { return std::nullopt; }
  // hx_PhotoEditingController:didFinishPhotoEdit:, null when nothing was edited.
  virtual void hx_PhotoEditingControllerDidFinishPhotoEdit(HXPhotoEditingController& controller,
                                                           const std::shared_ptr<HXPhotoEdit>& photoEdit) = 0;
  // hx_PhotoEditingController:didCancelPhotoEdit:
  virtual std::optional<Done> hx_PhotoEditingControllerDidCancelPhotoEdit(HXPhotoEditingController&,
                                                                          const std::shared_ptr<HXPhotoEdit>&) {
    return std::nullopt;
  }
};
