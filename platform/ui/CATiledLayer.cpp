/*
 * Draws a layer by cutting the part of it inside the clip into a grid of tiles, letting the
 * delegate paint each into a fresh context, and copying each result back at the tile's place. The
 * delegate is called once per tile, row by row, so it must cope with several calls per draw.
 */
#include "platform/ui/CATiledLayer.h"

#include <cmath>

#include "platform/graphics/CGContext.h"

void CATiledLayer::drawInContext(CGContext& context, const CGRect& bounds) {
  auto delegate = this->delegate();
  const double k = contentsScale();
  const double tw = tileSize_.width / k, th = tileSize_.height / k;
  // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
  if (!delegate || !(tw > 0) || !(th > 0)) return;
  const CGRect area = CGRectIntersection(CGRectStandardize(bounds), context.clipBoundingBox());
  if (CGRectIsNull(area) || CGRectIsEmpty(area)) return;
  // Tiles count from the layer's origin; far too many of them means nothing sensible to draw.
  const double c0 = std::floor(CGRectGetMinX(area) / tw), c1 = std::ceil(CGRectGetMaxX(area) / tw);
  const double r0 = std::floor(CGRectGetMinY(area) / th), r1 = std::ceil(CGRectGetMaxY(area) / th);
  if ((c1 - c0) * (r1 - r0) > 1 << 16) return;
  for (double r = r0; r < r1; ++r)
    for (double c = c0; c < c1; ++c) {
      const CGRect tile = CGRectIntersection(CGRectMake(c * tw, r * th, tw, th), bounds);
      if (CGRectIsNull(tile) || CGRectIsEmpty(tile)) continue;
      CGContext tileContext(tile.size, k);
      // Lets the delegate draw in layer coordinates: for a tile at (40, 20), that point lands on
      // the tile context's origin.
      tileContext.translateCTM(-tile.origin.x, -tile.origin.y);
      delegate->drawLayer(*this, tileContext);
      if (auto pixels = tileContext.makeImage()) context.drawImage(*pixels, tile);
    }
}
