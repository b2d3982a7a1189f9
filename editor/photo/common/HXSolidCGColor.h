#pragma once
// A colour's red, green, blue and alpha as a CGColor for drawing, without its pattern image
// if it has one. Pure; any thread.
#include "platform/graphics/CGColor.h"
#include "platform/ui/UIColor.h"

CGColor HXSolidCGColor(const UIColor& color);
