#pragma once
// The platform's frame setting of attributed text, whole strings only: the size a string
// needs within constraints, and drawing it in a rectangle of a context whose y axis points
// up (the string's first line at the rectangle's top, its maximum y), as frame drawing does.
// Lines that do not fit the rectangle's height are left out. Any thread, one context each.
#include "platform/graphics/CGGeometry.h"

class CGContext;
class NSAttributedString;

// A constraint of 0 or above 1e7 does not limit; the answer is in whole points.
CGSize CTFramesetterSuggestFrameSizeWithConstraints(const NSAttributedString& text, CGSize constraints);
void CTFrameDraw(const NSAttributedString& text, const CGRect& frameRect, CGContext& context);
