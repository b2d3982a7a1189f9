#pragma once
// Frame timing shared by the animated image views. Pure functions; any thread.
#include <cstddef>
#include <vector>

class CGImageSource;
struct CGImageProperties;

// A GIF frame lasts its unclamped delay when that is not 0 (in single precision), else its
// delay when that is not 0, else 0.1 s.
double HXGifFrameDuration(const CGImageProperties& properties);
// One entry per frame of the source.
std::vector<double> HXGifFrameDurations(const CGImageSource& source);
// Entry `index` modulo the list, or `duration` without a list (an empty list is none), in
// single precision. A duration of 0 or less would never let a tick end, so it counts 0.1 s.
float HXFrameDurationAtIndex(const std::vector<double>& durations, size_t index, double duration);
// 0.1 in single precision, the players' duration without a list.
inline constexpr double kHXDefaultFrameDuration = double(0.1f);
