#pragma once
// How tracks are mixed when read or played: per track, volumes set at times and linear
// volume ramps over ranges, and the algorithm that keeps the pitch of scaled audio. Plain
// values, copied into readers and players; any thread once built.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/CMTime.h"

inline constexpr const char* AVAudioTimePitchAlgorithmSpectral = "Spectral";
inline constexpr const char* AVAudioTimePitchAlgorithmTimeDomain = "TimeDomain";
inline constexpr const char* AVAudioTimePitchAlgorithmVarispeed = "Varispeed";

class AVMutableAudioMixInputParameters {
 public:
  static std::shared_ptr<AVMutableAudioMixInputParameters> audioMixInputParameters(int64_t trackID = 0);

  int64_t trackID() const { return trackID_; }
  void setTrackID(int64_t trackID) { trackID_ = trackID; }
  const std::string& audioTimePitchAlgorithm() const { return audioTimePitchAlgorithm_; }
  void setAudioTimePitchAlgorithm(std::string algorithm) { audioTimePitchAlgorithm_ = std::move(algorithm); }

  // From `time` on (until the next change) the volume is `volume`.
  void setVolume(float volume, const CMTime& time);
  // Over the range the volume goes linearly from `start` to `end`, and stays at `end` after.
  void setVolumeRamp(float start, float end, const CMTimeRange& range);
  // The volume at a time: 1.0 before anything was set.
  float volumeAtTime(const CMTime& time) const;

 private:
  struct Change {
    CMTimeRange range;  // an instant change has a zero duration
    float from = 1, to = 1;
  };
  int64_t trackID_ = 0;
  std::string audioTimePitchAlgorithm_ = AVAudioTimePitchAlgorithmSpectral;
  std::vector<Change> changes_;  // in the order of their start
};

struct AVMutableAudioMix {
  std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> inputParameters;

  static std::shared_ptr<AVMutableAudioMix> audioMix() { return std::make_shared<AVMutableAudioMix>(); }
  // The parameters of a track, or null (the track plays at volume 1).
  std::shared_ptr<const AVMutableAudioMixInputParameters> parametersOfTrack(int64_t trackID) const;
};
