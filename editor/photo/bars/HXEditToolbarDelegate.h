#pragma once
// What the edit toolbar reports to the editor that owns it, and the one question it asks
// (whether undo is possible). The six tool operations are required; the rate is optional
// (the default answers std::nullopt, "not implemented"). Held weakly. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIColor.h"

class HXBrush;
class HXEditToolbar;

class HXEditToolbarDelegate {
 public:
  virtual ~HXEditToolbarDelegate() = default;
  // hx_editToolbar:mainDidSelectAtIndex: (the tool's bit), after every main-button tap.
  virtual void hx_editToolbarMainDidSelectAtIndex(HXEditToolbar& toolbar, uint64_t index) = 0;
  // hx_editToolbar:subDidRevokeAtIndex: (1 draw, 8 splash), an undo button was tapped.
  virtual void hx_editToolbarSubDidRevokeAtIndex(HXEditToolbar& toolbar, uint64_t index) = 0;
  // hx_editToolbar:subDidSelectAtIndex: (row the splash kind, section 8).
  virtual void hx_editToolbarSubDidSelectAtIndex(HXEditToolbar& toolbar, const NSIndexPath& indexPath) = 0;
  // hx_editToolbar:canRevokeAtIndex:; the answer enables that undo button.
  virtual bool hx_editToolbarCanRevokeAtIndex(HXEditToolbar& toolbar, uint64_t index) = 0;
  // hx_editToolbar:drawColorDidChange:
  virtual void hx_editToolbarDrawColorDidChange(HXEditToolbar& toolbar, const UIColor& color) = 0;
  // hx_editToolbar:drawBrushDidChange: with a new brush of the chosen kind.
  virtual void hx_editToolbarDrawBrushDidChange(HXEditToolbar& toolbar, const std::shared_ptr<HXBrush>& brush) = 0;
  // hx_editToolbar:rateDidChange:, the rate slider was released or reset.
  virtual std::optional<Done> hx_editToolbarRateDidChange(HXEditToolbar&, float /*rate*/) { return std::nullopt; }
};
