/*
 * Reads frame delays from GIF properties and picks the one a player uses for a given tick, with
 * 0.1 s standing in wherever no usable delay exists.
 */
#include "editor/photo/filters/HXGifFrameDurations.h"

#include "platform/graphics/CGImageSource.h"

double HXGifFrameDuration(const CGImageProperties& p) {
  if (p.gifUnclampedDelayTime && float(*p.gifUnclampedDelayTime) != 0) return *p.gifUnclampedDelayTime;
  if (p.gifDelayTime && float(*p.gifDelayTime) != 0) return *p.gifDelayTime;
  return 0.1;
}

std::vector<double> HXGifFrameDurations(const CGImageSource& source) {
  std::vector<double> out;
  for (size_t i = 0; i < source.count(); ++i) {
    auto properties = source.propertiesAtIndex(i);
    // Frames without properties still get an entry, keeping list positions equal to frame indexes.
    out.push_back(properties ? HXGifFrameDuration(*properties) : 0.1);
  }
  return out;
}

float HXFrameDurationAtIndex(const std::vector<double>& durations, size_t index, double duration) {
  // The empty check also prevents a modulo by zero. With three entries, index 4 reads entry 1.
  const float seconds = durations.empty() ? float(duration) : float(durations[index % durations.size()]);
  return seconds > 0 ? seconds : 0.1f;
}
