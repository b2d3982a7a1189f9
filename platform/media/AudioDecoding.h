#pragma once
// Decodes a whole audio source (a file, or bytes already loaded) with the media libraries,
// to learn its real duration and to find undecodable data before it plays. Blocking: call
// on a global queue. No state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

struct DecodedAudio {
  double duration = 0;  // seconds of decoded sound
  int sampleRate = 0;
  int channels = 0;
  int64_t frames = 0;
};

class AudioDecoding {
 public:
  // AVFoundationErrorDomain errors: AVErrorFileFormatNotRecognized when there is no audio
  // stream or nothing decodes; AVErrorUnknown when the file cannot be opened.
  static Result<DecodedAudio> decodeFile(const std::string& path);
  static Result<DecodedAudio> decodeBytes(const std::vector<uint8_t>& bytes);
};
