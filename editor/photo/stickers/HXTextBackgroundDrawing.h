#pragma once
// The rounded line backgrounds of a text: lines given top to bottom as rectangles, drawn as
// one shape with rounded outer corners and rounded inner (concave) joins, filled or as an
// outline. Drawn into the caller's context in its current space; one thread at a time.
#include <optional>
#include <vector>

#include "editor/photo/stickers/HXTextLayoutData.h"

class CGContext;

// Type 2 fills, type 1 outlines, any other type draws nothing.
void HXCGContextDrawTextBackground(CGContext& context, const std::optional<UIColor>& color,
                                   const std::vector<CGRect>& rects, int64_t type, double radius);
// Without a colour: black fill, white stroke.
void HXCGContextDrawTextBackgroundFill(CGContext& context, const std::optional<UIColor>& color,
                                       const std::vector<CGRect>& rects, double radius);
void HXCGContextDrawTextBackgroundOutline(CGContext& context, const std::optional<UIColor>& color,
                                          const std::vector<CGRect>& rects, double radius);
// The stored background for a text area `size` wide (only the width counts): lines at the
// left edge stay there, flush-right lines stay flush right, others keep their share of the
// free space.
void HXCGContextDrawTextBackgroundWithLayoutData(CGContext& context, const HXTextLayoutData& layoutData, CGSize size);
// The line rectangles moved for a text area `width` wide, as the drawing above moves them.
std::vector<CGRect> HXTextBackgroundRectsForWidth(const HXTextLayoutData& layoutData, double width);
