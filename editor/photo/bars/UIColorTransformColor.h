#pragma once
// Colour helpers of the media editors: an RGB blend of two colours (title fades) and an
// equality test (finding a colour in a list). Pure functions; any thread.
#include <optional>

#include "platform/ui/UIColor.h"

// a × (1 − p) + b × p on red, green and blue, p held to [0, 1], alpha 1. A missing colour
// logs "Warning !!! color is nil" and gives black.
UIColor colorTransformFrom(const std::optional<UIColor>& from, const std::optional<UIColor>& to, double progress);
// The same components (colours here carry no colour space of their own).
bool yr_isEqualToColor(const UIColor& a, const UIColor& b);
