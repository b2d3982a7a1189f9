#pragma once
// A path made of rectangles with rounded corners, the shapes that layer shadow paths use,
// and how its lines join. A plain value; any thread.
#include <vector>

#include "platform/graphics/CGGeometry.h"

// CGLineJoin, as the platform numbers it.
enum class CGLineJoin { Miter = 0, Round = 1, Bevel = 2 };

struct CGPathRoundedRect {
  CGRect rect;
  double cornerRadius = 0;
  bool operator==(const CGPathRoundedRect&) const = default;
};

struct CGPath {
  std::vector<CGPathRoundedRect> subpaths;
  CGLineJoin lineJoin = CGLineJoin::Miter;
  bool operator==(const CGPath&) const = default;
};
