#pragma once
// The platform's text form of a point, "{x, y}" (each number in its shortest exact form),
// and back; text that is not a point reads as {0, 0}. Pure; any thread.
#include <string>

#include "platform/ui/UIGeometry.h"

std::string NSStringFromCGPoint(CGPoint point);
CGPoint CGPointFromString(const std::string& text);
