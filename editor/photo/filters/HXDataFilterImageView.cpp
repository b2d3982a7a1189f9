/*
 * Keeps the effect type and the view's filter in step: setData goes through setType, so restoring
 * saved state also replaces the filter, and data() needs only the number.
 */
#include "editor/photo/filters/HXDataFilterImageView.h"

#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/filters/HXFilterEffectType.h"

void HXDataFilterImageView::setType(uint64_t type) {
  type_ = type;
  setFilter(HXFilterForEffectType(HXFilterEffectType(type)));
}

std::optional<HXDataFilterImageViewData> HXDataFilterImageView::data() const {
  if (type_ == 0) return std::nullopt;
  return HXDataFilterImageViewData{type_};
}

void HXDataFilterImageView::setData(const std::optional<HXDataFilterImageViewData>& data) {
  setType(data ? data->HXDataFilterImageViewData : 0);
}
