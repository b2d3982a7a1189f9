#pragma once
// The video editor's display surface: a filtered video view whose saved state is its
// effect type ({"HXDataFilterVideoViewData": type}; none for type 0). Main thread only.
#include <cstdint>
#include <optional>

#include "editor/photo/filters/HXFilterDataProtocol.h"
#include "editor/video/HXFilterVideoView.h"

struct HXDataFilterVideoViewData {
  uint64_t HXDataFilterVideoViewData = 0;  // the effect type
};

class HXDataFilterVideoView : public HXFilterVideoView, public HXFilterDataProtocol {
 public:
  using HXFilterVideoView::HXFilterVideoView;

  uint64_t type() const override { return type_; }
  // Also sets the filter of that effect (none for 0 or a type outside 1 to 12).
  void setType(uint64_t type) override;
  std::optional<HXDataFilterVideoViewData> data() const;
  // None sets type 0.
  void setData(const std::optional<HXDataFilterVideoViewData>& data);

 private:
  uint64_t type_ = 0;
};
