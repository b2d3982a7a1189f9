/*
 * Holds the process's one input method, built on first use.
 */
#include "platform/device/InputMethod.h"

InputMethod& InputMethod::current() {
  static InputMethod method;
  return method;
}
