/*
 * Measures text and draws it at a top-left position by flipping the context around the frame
 * drawing.
 */
#include "editor/photo/stickers/NSAttributedStringHXMECoreText.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/NSAttributedString.h"

CGSize HXME_sizeWithConstrainedToSize(const NSAttributedString& text, CGSize size) {
  if (text.length() == 0) return CGSizeMake(0, 0);
  return CTFramesetterSuggestFrameSizeWithConstraints(text, size);
}

void HXME_drawInContext(const NSAttributedString& text, CGContext& context, CGPoint position, float height, float width) {
  const double h = height, w = width;
  // Frame setting works in a y-up space: flip, draw, flip back.
  context.translateCTM(0, h);
  context.scaleCTM(1, -1);
  // The y works out as -position.y: with h 40 and y 10 the rectangle spans -10 to 30, which the
  // flip turns into 10 to 50 from the top.
  CTFrameDraw(text, CGRectMake(position.x, (h - position.y) - h, w, h), context);
  // The flip is its own inverse, so repeating it restores the caller's transform.
  context.translateCTM(0, h);
  context.scaleCTM(1, -1);
}
