/*
 * Keeps a stack of durations whose last entry is the current one; begin pushes, commit pops, and a
 * setter changes that entry alone.
 */
#include "platform/ui/CATransaction.h"

#include <vector>

namespace {
constexpr double kDefaultDuration = 0.25;
// The open transactions' durations; the outermost, implicit one is always there.
std::vector<double>& durations() {
  static std::vector<double> stack{kDefaultDuration};
  return stack;
}
}  // namespace

void CATransaction::begin() { durations().push_back(kDefaultDuration); }

void CATransaction::commit() {
  // An unmatched commit resets the base entry instead of removing it, so back() stays valid.
  if (durations().size() > 1) durations().pop_back();
  else durations().back() = kDefaultDuration;
}

double CATransaction::animationDuration() { return durations().back(); }

void CATransaction::setAnimationDuration(double seconds) { durations().back() = seconds; }
