#pragma once
// A device RGB colour with alpha, each in 0..1, as drawing takes it. A plain value.
struct CGColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const CGColor&) const = default;
};
