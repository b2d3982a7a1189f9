#pragma once
// What a popover controller tells its delegate; every operation is optional (std::nullopt:
// not implemented here). Called on the main thread.
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"
#include "platform/ui/UIGeometry.h"

class UIPopoverController;
class UIView;

class UIPopoverControllerDelegate {
 public:
  virtual ~UIPopoverControllerDelegate() = default;
  // The user tapped outside and the popover went (not called for dismissPopoverAnimated).
  virtual std::optional<Done> popoverControllerDidDismissPopover(UIPopoverController&) { return std::nullopt; }
  // The interface turned: the delegate may move the anchor (`rect`, in `view`).
  virtual std::optional<Done> popoverController(UIPopoverController&, CGRect& /*willRepositionPopoverToRect*/,
                                                std::shared_ptr<UIView>& /*inView*/) {
    return std::nullopt;
  }
};
