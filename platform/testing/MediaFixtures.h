#pragma once
// Test fixtures made with the media libraries: small video and audio files with known
// sizes, durations, display transforms and metadata. Tests only; any thread.
#include <string>

#include "platform/media/AVURLAsset.h"

struct VideoFixture {
  int width = 64, height = 48;  // the coded picture
  int frames = 25;
  int fps = 25;
  AVAffineTransform transform;  // written as the track's display matrix
  std::string title;            // container metadata, when not empty
};

class MediaFixtures {
 public:
  // An MPEG-4 file (".mp4"/".mov" by the path) of grey frames. False when it cannot be made.
  static bool writeVideo(const std::string& path, const VideoFixture& fixture);
  // A 16-bit mono PCM WAV of silence.
  static bool writeAudio(const std::string& path, double seconds, int sampleRate = 8000);
};
