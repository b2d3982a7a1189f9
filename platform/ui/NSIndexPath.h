#pragma once
// A section and a row (or item) in a table or collection view. A plain value.
#include <cstdint>

struct NSIndexPath {
  int64_t section = 0;
  int64_t row = 0;
  int64_t item() const { return row; }
  static NSIndexPath indexPathForRow(int64_t row, int64_t section) { return {section, row}; }
  static NSIndexPath indexPathForItem(int64_t item, int64_t section) { return {section, item}; }
  auto operator<=>(const NSIndexPath&) const = default;
};
