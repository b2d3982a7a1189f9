#pragma once
// The picker's string helpers. Pure functions; any thread.
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIFont.h"

bool qm_containsString(const std::string& text, const std::string& part);
bool qm_hasSuffix(const std::string& text, const std::string& suffix);
// The bounding size of the text in one line of that font (with its leading), within `maxSize`.
CGSize qm_calculateSizeWithAttributes(const std::string& text, const UIFont& font, CGSize maxSize);
