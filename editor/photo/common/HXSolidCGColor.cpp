/*
 * Copies the four components unchanged, in red, green, blue, alpha order.
 */
#include "editor/photo/common/HXSolidCGColor.h"

CGColor HXSolidCGColor(const UIColor& c) { return {c.red, c.green, c.blue, c.alpha}; }
