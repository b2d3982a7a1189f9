#pragma once
// Told while the crop frame is dragged and when a chosen ratio has been applied. Each
// operation is optional (the grid asks first): the default answers std::nullopt. Held
// weakly. Main thread only.
#include <optional>

#include "platform/runtime/Done.h"

class HXGridView;

class HXGridViewDelegate {
 public:
  virtual ~HXGridViewDelegate() = default;
  virtual std::optional<Done> hx_gridViewDidBeginResizing(HXGridView&) { return std::nullopt; }
  virtual std::optional<Done> hx_gridViewDidResizing(HXGridView&) { return std::nullopt; }
  virtual std::optional<Done> hx_gridViewDidEndResizing(HXGridView&) { return std::nullopt; }
  virtual std::optional<Done> hx_gridViewDidAspectRatio(HXGridView&) { return std::nullopt; }
};
