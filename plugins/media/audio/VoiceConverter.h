#pragma once
// The audio plugin's file conversions: WAV (16-bit mono) to AMR-NB, and AMR-NB back to an
// 8 kHz mono WAV. Blocking file work: call from a global queue. No instances, no state.
#include <string>

class VoiceConverter {
 public:
  // True when the AMR file was written (a WAV shorter than one frame gives an AMR file of
  // the magic alone); false when the WAV cannot be read or has no "data" chunk.
  static bool wavToAmr(const std::string& wavPath, const std::string& amrSavePath);
  // True when at least one frame was decoded into the WAV file.
  static bool amrToWav(const std::string& amrPath, const std::string& wavSavePath);
};
