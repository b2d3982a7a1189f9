#pragma once
// Test support for the transition tests: a frame as short text, "x,y wxh" in whole points,
// so expectations read like the frames they name.
#include <string>

#include "platform/graphics/CGGeometry.h"

std::string rectText(const CGRect& r);
