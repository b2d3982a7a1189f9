#pragma once
// What the editors' tests read off their bars: the tags of a toolbar's main strip, in
// order, and whether a tips guide shows anywhere under a view.
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/photo/bars/HXEditCollectionView.h"
#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/HXTipsGuideView.h"
#include "editor/photo/bars/HXToolCollectionItem.h"

inline std::vector<int64_t> HXToolbarMainTags(const HXEditToolbar& bar) {
  std::vector<int64_t> result;
  if (auto strip = bar.edit_scrollMenu())
    for (const auto& item : strip->dataSources().at(0))
      result.push_back(std::static_pointer_cast<HXToolCollectionItem>(item)->tag());
  return result;
}

inline bool HXTipsGuideShowsUnder(const UIView& view) {
  if (dynamic_cast<const HXTipsGuideView*>(&view)) return true;
  for (const auto& sub : view.subviews())
    if (HXTipsGuideShowsUnder(*sub)) return true;
  return false;
}
