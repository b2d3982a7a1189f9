#pragma once
// The largest rectangle of an aspect ratio that fits inside a bounding rectangle, centred in it.
// Pure geometry; any thread.
#include "platform/graphics/CGGeometry.h"

// A ratio without area (a zero side) answers a rectangle of no size at the bounds' centre.
CGRect AVMakeRectWithAspectRatioInsideRect(CGSize aspectRatio, CGRect boundingRect);
