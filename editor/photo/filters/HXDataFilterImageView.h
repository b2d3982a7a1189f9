#pragma once
// The picture layer of the photo editor: a GIF-capable filtered view whose only saved
// state is its effect type ({"HXDataFilterImageViewData": type}; none for type 0).
// Main thread only.
#include <optional>

#include "editor/photo/filters/HXFilterDataProtocol.h"
#include "editor/photo/filters/HXFilterGifView.h"

struct HXDataFilterImageViewData {
  uint64_t HXDataFilterImageViewData = 0;  // the effect type
};

class HXDataFilterImageView : public HXFilterGifView, public HXFilterDataProtocol {
 public:
  using HXFilterGifView::HXFilterGifView;

  uint64_t type() const override { return type_; }
  // Also sets the filter of that effect (none for 0).
  void setType(uint64_t type) override;
  std::optional<HXDataFilterImageViewData> data() const;
  // None sets type 0.
  void setData(const std::optional<HXDataFilterImageViewData>& data);

 private:
  uint64_t type_ = 0;
};
