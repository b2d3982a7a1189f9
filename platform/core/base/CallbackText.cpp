/*
 * Joins the three pieces in order, reserving their total size first so the appends need not regrow
 * the string.
 */
#include "platform/core/base/CallbackText.h"

void CallbackText::appendTo(std::string& out) const {
  out.append(head);
  out.append(middle());
  out.append(tail);
}

std::string CallbackText::joined() const {
  std::string out;
  out.reserve(size());
  appendTo(out);
  return out;
}
