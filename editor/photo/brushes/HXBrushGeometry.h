#pragma once
// Point helpers of the brushes, in the UI layer's points (y down). Pure; any thread. An
// infinite coordinate (the brushes' "no point") gives the zero answer.
#include "platform/graphics/CGGeometry.h"

CGPoint HXMidPoint(CGPoint p1, CGPoint p2);
double HXDistanceBetweenPoints(CGPoint p1, CGPoint p2);
// Degrees from the first point to the second: straight below 0, right 90, above 180, left
// 270. Two equal points have no direction and answer 0.
double HXAngleBetweenPoints(CGPoint p1, CGPoint p2);
