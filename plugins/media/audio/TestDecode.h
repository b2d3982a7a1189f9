#pragma once
// Test helper: what FFmpeg, not our own code, reads in an audio file (platform/testing's
// media fixtures decode it). Tests only.
#include <string>

#include "platform/testing/MediaFixtures.h"

namespace testdecode {

using Decoded = DecodedAudioSamples;

inline Decoded decodeWithFFmpeg(const std::string& path) { return MediaFixtures::decodeAudio(path); }

}  // namespace testdecode
