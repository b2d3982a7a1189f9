#pragma once
// Rectangle rounding of the editing and clipping views: each of x, y, width and height plus
// 0.5, truncated toward zero (1.5 -> 2, 2.49 -> 2, -1.6 -> -1). Pure; any thread.
#include "platform/graphics/CGGeometry.h"

CGRect HXRoundRect(const CGRect& rect);
