#pragma once
// The style the text views (label, text field, text view) measure and paint with: the
// font's face, a colour, and the alignment with "natural" read as left, as text runs left to
// right here. A pure function; any thread.
#include <cstdint>

#include "platform/graphics/TextStyle.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

TextStyle UITextStyleMake(const UIFont& font, const UIColor& color = UIColor::blackColor(), int64_t alignment = 0);
