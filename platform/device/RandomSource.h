#pragma once
// The phone's source of random numbers (the platform's arc4random), seedable so that tests
// repeat what "random" jitter does. Any thread; one lock guards the generator.
#include <cstdint>

// Uniform over all 32-bit values.
uint32_t arc4random();
// Makes the following numbers repeatable.
void arc4randomSeed(uint64_t seed);
