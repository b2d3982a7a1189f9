#pragma once
// Whether the clip toolbar offers rotating and aspect ratios. Both optional: one that does
// not answer (std::nullopt) counts as YES. Held weakly. Main thread only.
#include <optional>

class HXClipToolbar;

class HXEditToolbarDataSource {
 public:
  virtual ~HXEditToolbarDataSource() = default;
  virtual std::optional<bool> hx_clipToolbarCanRotate(HXClipToolbar&) { return std::nullopt; }
  virtual std::optional<bool> hx_clipToolbarCanAspectRatio(HXClipToolbar&) { return std::nullopt; }
};
