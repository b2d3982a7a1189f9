#pragma once
// One tool of the edit toolbar's main bar: its icon index, its tool bit, and whether it is
// selected. A plain model; main thread, like the bar.
#include <cstdint>

#include "platform/runtime/NSObject.h"

class HXToolCollectionItem : public NSObject {
 public:
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  int32_t index() const { return index_; }
  void setIndex(int32_t index) { index_ = index; }
  int64_t tag() const { return tag_; }
  void setTag(int64_t tag) { tag_ = tag; }

 private:
  bool selected_ = false;
  int32_t index_ = 0;
  int64_t tag_ = 0;
};
