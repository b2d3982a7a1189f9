#pragma once
// Test fixtures made with the media libraries: small video and audio files with known
// sizes, durations, display transforms and metadata, and what the libraries (not our own
// code) read back from a sound file. Tests only; any thread.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/AVURLAsset.h"

class CGImage;

struct VideoFixture {
  int width = 64, height = 48;  // the coded picture
  int frames = 25;
  int fps = 25;
  AVAffineTransform transform;  // written as the track's display matrix
  std::string title;            // container metadata, when not empty
  // Frame i carries i in nine blocks across the middle (white is 1, lowest bit left) and a
  // red square in its top-left corner; needs at least 96 x 64.
  bool numbered = false;
  // The red square at the coded corner that the transform shows at the top-left (a rotated
  // phone video's displayed top-left) instead of the coded top-left.
  bool redAtDisplayedTopLeft = false;
};

// What a file holds, read back with the container library.
struct ProbedStream {
  std::string type;  // "video" or "audio"
  std::string codec;
  int width = 0, height = 0;
  double frameRate = 0;  // average
  int64_t packets = 0;   // counted
  double duration = 0;   // seconds
  int sampleRate = 0, channels = 0;
  bool rotation = false;  // a display matrix is stored
  int profile = -1;       // the codec's profile number
  int64_t bitRate = 0;
  double firstTime = 0;  // seconds of the first packet
};
struct ProbedFile {
  double duration = 0;
  std::vector<ProbedStream> streams;
  bool headerFirst = false;  // the movie header comes before the media data (fast start)
  std::map<std::string, std::string> metadata;
  const ProbedStream* stream(const std::string& type) const;
};

// What FFmpeg reads in an audio file: the codec's name, the sample rate, the channels, the
// samples decoded (per channel) and the RMS of the first plane's first samples, -1 to 1.
struct DecodedAudioSamples {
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
  static DecodedAudioSamples decodeAudio(const std::string& path);
  // A 16-bit PCM WAV of a sine tone at half scale.
  static bool writeTone(const std::string& path, double seconds, double frequency, int sampleRate = 44100,
                        int channels = 2);
  static std::optional<ProbedFile> probe(const std::string& path);
  // The file's video frames as RGBA images, in order, at most `limit`.
  static std::vector<std::shared_ptr<CGImage>> decodeVideoFrames(const std::string& path, int limit = 1 << 20);
  // The number of a numbered fixture's frame in an upright RGBA picture of its size or a
  // scaled one; -1 when the blocks cannot be read.
  static int frameNumberOf(const CGImage& image);
  // Whether the picture's top-left corner is red.
  static bool topLeftIsRed(const CGImage& image);
  // The dominant frequency of interleaved PCM by its rising zero crossings, of one channel.
  static double toneFrequency(const std::vector<int16_t>& pcm, int channels, int sampleRate);
};
