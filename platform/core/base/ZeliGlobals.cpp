/*
 * Defines the two process-wide argument variables, empty until they are assigned.
 */
#include "platform/core/base/ZeliGlobals.h"

int zeliArgc = 0;
char** zeliArgv = nullptr;
