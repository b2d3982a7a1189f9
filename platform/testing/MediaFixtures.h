#pragma once
// Test fixtures made with the media libraries: small video and audio files with known
// sizes, durations, display transforms and metadata, and what the libraries (not our own
// code) read back from a sound file. Tests only; any thread.
#include <cstdint>
#include <string>

#include "platform/media/AVURLAsset.h"

struct VideoFixture {
  int width = 64, height = 48;  // the coded picture
  int frames = 25;
  int fps = 25;
  AVAffineTransform transform;  // written as the track's display matrix
  std::string title;            // container metadata, when not empty
};

// What FFmpeg reads in an audio file: the codec's name, the sample rate, the channels, the
// samples decoded (per channel) and the RMS of the first plane's first samples, -1 to 1.
struct DecodedAudio {
  std::string codec;
  int rate = 0, channels = 0;
  int64_t samples = 0;
  double rms = 0;
};

class MediaFixtures {
 public:
  // An MPEG-4 file (".mp4"/".mov" by the path) of grey frames. False when it cannot be made.
  static bool writeVideo(const std::string& path, const VideoFixture& fixture);
  // A 16-bit mono PCM WAV of silence.
  static bool writeAudio(const std::string& path, double seconds, int sampleRate = 8000);
  // Decodes the file's best audio stream; an empty codec when it has none.
  static DecodedAudio decodeAudio(const std::string& path);
};
