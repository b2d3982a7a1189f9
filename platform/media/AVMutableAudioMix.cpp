/*
 * Keeps a track's volume changes sorted by start time and works out the volume at a given moment
 * from them. A fixed volume is stored as a change of no length.
 */
#include "platform/media/AVMutableAudioMix.h"

#include <algorithm>

std::shared_ptr<AVMutableAudioMixInputParameters> AVMutableAudioMixInputParameters::audioMixInputParameters(
    int64_t trackID) {
  auto parameters = std::make_shared<AVMutableAudioMixInputParameters>();
  parameters->setTrackID(trackID);
  return parameters;
}

void AVMutableAudioMixInputParameters::setVolume(float volume, const CMTime& time) {
  if (!CMTIME_IS_NUMERIC(time)) return;
  changes_.push_back({{time, kCMTimeZero}, volume, volume});
  // The sort is stable, so of two volumes set for the same time the later call wins.
  std::stable_sort(changes_.begin(), changes_.end(), [](const auto& a, const auto& b) { return a.range.start < b.range.start; });
}

void AVMutableAudioMixInputParameters::setVolumeRamp(float start, float end, const CMTimeRange& range) {
  if (!CMTIMERANGE_IS_VALID(range)) return;
  changes_.push_back({range, start, end});
  std::stable_sort(changes_.begin(), changes_.end(), [](const auto& a, const auto& b) { return a.range.start < b.range.start; });
}

float AVMutableAudioMixInputParameters::volumeAtTime(const CMTime& time) const {
  // Full volume applies until the first change starts.
  float volume = 1;
  for (const auto& change : changes_) {
    // Relies on the sorting: no later entry can have started either.
    if (time < change.range.start) break;
    const CMTime end = CMTimeRangeGetEnd(change.range);
    if (time >= end || change.range.duration <= kCMTimeZero) {
      volume = change.to;
      continue;
    }
    // A ramp from 0 to 1 over seconds 2 to 4 gives 0.5 at second 3.
    const double done = CMTimeGetSeconds(CMTimeSubtract(time, change.range.start)) / CMTimeGetSeconds(change.range.duration);
    volume = static_cast<float>(change.from + (change.to - change.from) * done);
  }
  return volume;
}

std::shared_ptr<const AVMutableAudioMixInputParameters> AVMutableAudioMix::parametersOfTrack(int64_t trackID) const {
  for (const auto& parameters : inputParameters)
    if (parameters && parameters->trackID() == trackID) return parameters;
  // Null means that the mix sets nothing for this track.
  return nullptr;
}
