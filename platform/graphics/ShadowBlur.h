#pragma once
// Private to platform/graphics: the blur of drawn shadows, on an 8-bit coverage mask. Three
// box passes each way stand in for a Gaussian of standard deviation `sigma` pixels.
#include <cstdint>

void blurCoverage(uint8_t* mask, int width, int height, int stride, double sigma);
