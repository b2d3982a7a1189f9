#pragma once
// Measuring and drawing finished text with the platform's frame setting, for the sticker
// item's rendering of a text. Any thread, one context each.
#include "platform/ui/UIGeometry.h"

class CGContext;
class NSAttributedString;

// Zero for an empty string; else the frame setter's suggested size within `size`.
CGSize HXME_sizeWithConstrainedToSize(const NSAttributedString& text, CGSize size);
// Draws the string into the rectangle (position, width, height) of a top-left context.
void HXME_drawInContext(const NSAttributedString& text, CGContext& context, CGPoint position, float height, float width);
