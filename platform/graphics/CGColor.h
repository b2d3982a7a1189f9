#pragma once
// A device RGB colour with alpha, each in 0..1, as drawing takes it; or a pattern colour: an
// image tiled from the user space's origin, drawn the platform's way (each tile's top row
// at the tile's maximum y, like CGContextDrawImage), `patternScale` pixels a unit. A plain
// value.
#include <memory>

class CGImage;

struct CGColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  std::shared_ptr<const CGImage> pattern = {};
  double patternScale = 1;
  bool operator==(const CGColor&) const = default;
};
