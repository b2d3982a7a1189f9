/*
 * Keeps the current context in one function-local static slot; setting replaces it, and a null
 * pointer clears it.
 */
#include "platform/graphics/EAGLContext.h"

namespace {
std::shared_ptr<EAGLContext>& current() {
  static std::shared_ptr<EAGLContext> context;
  return context;
}
}  // namespace

bool EAGLContext::setCurrentContext(const std::shared_ptr<EAGLContext>& context) {
  current() = context;
  return true;
}

std::shared_ptr<EAGLContext> EAGLContext::currentContext() { return current(); }
