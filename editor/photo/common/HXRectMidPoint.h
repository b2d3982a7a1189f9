#pragma once
// The middle of a rectangle: its mid x and mid y. Pure; any thread.
#include "platform/graphics/CGGeometry.h"

CGPoint HXRectMidPoint(const CGRect& rect);
