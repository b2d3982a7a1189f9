/*
 * Keeps the effect type and the view's filter in step: setData goes through setType, so restoring
 * a saved state also brings back its filter.
 */
#include "editor/video/HXDataFilterVideoView.h"

#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/filters/HXFilterEffectType.h"

void HXDataFilterVideoView::setType(uint64_t type) {
  type_ = type;
  setFilter(HXFilterForEffectType(HXFilterEffectType(type)));
}

std::optional<HXDataFilterVideoViewData> HXDataFilterVideoView::data() const {
  if (type_ == 0) return std::nullopt;
  return HXDataFilterVideoViewData{type_};
}

void HXDataFilterVideoView::setData(const std::optional<HXDataFilterVideoViewData>& data) {
  setType(data ? data->HXDataFilterVideoViewData : 0);
}
