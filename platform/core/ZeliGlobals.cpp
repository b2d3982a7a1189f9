/*
 * Defines the process-wide argument count and vector, zero and null until assigned.
 */
#include "platform/core/ZeliGlobals.h"

int zeliArgc = 0;
char** zeliArgv = nullptr;
