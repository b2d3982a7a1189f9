/*
 * Keeps the pushed pointers in one function-local vector whose last entry is current; popping an
 * empty stack does nothing.
 */
#include "platform/ui/UIGraphics.h"

#include <vector>

namespace {
std::vector<CGContext*>& stack() {
  static std::vector<CGContext*> contexts;
  return contexts;
}
}  // namespace

void UIGraphicsPushContext(CGContext& context) { stack().push_back(&context); }

void UIGraphicsPopContext() {
  if (!stack().empty()) stack().pop_back();
}

CGContext* UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back(); }
