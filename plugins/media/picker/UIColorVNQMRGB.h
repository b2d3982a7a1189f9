#pragma once
// qm_rgb: a colour from the picker's 0..255 components, as its screens name their colours.
// Any thread.
#include "platform/ui/UIColor.h"

UIColor qm_rgb(double red, double green, double blue, double alpha = 1);
