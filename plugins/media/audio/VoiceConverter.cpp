#include "plugins/media/audio/VoiceConverter.h"

#include "plugins/media/audio/AmrFileCodec.h"

// Paths go to the C routines as they are (UTF-8), so names outside ASCII open too.
bool VoiceConverter::wavToAmr(const std::string& wavPath, const std::string& amrSavePath) {
  return AmrFileCodec::encodeWAVEFileToAMRFile(wavPath.c_str(), amrSavePath.c_str(), 1, 16) >= 0;
}

bool VoiceConverter::amrToWav(const std::string& amrPath, const std::string& wavSavePath) {
  return AmrFileCodec::decodeAMRFileToWAVEFile(amrPath.c_str(), wavSavePath.c_str()) > 0;
}
