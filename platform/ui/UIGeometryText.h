#pragma once
// The platform's text forms of a point, "{x, y}", and of a size, "{w, h}" (each number in
// its shortest exact form), and back; text that is not one reads as zero. Pure; any thread.
#include <string>

#include "platform/ui/UIGeometry.h"

std::string NSStringFromCGPoint(CGPoint point);
CGPoint CGPointFromString(const std::string& text);
std::string NSStringFromCGSize(CGSize size);
CGSize CGSizeFromString(const std::string& text);
