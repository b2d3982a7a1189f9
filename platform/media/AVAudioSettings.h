#pragma once
// Keys and values of the recording settings dictionary, as the platform names them.
#include <cstdint>

inline constexpr const char* AVSampleRateKey = "AVSampleRateKey";
inline constexpr const char* AVNumberOfChannelsKey = "AVNumberOfChannelsKey";
inline constexpr const char* AVFormatIDKey = "AVFormatIDKey";
inline constexpr const char* AVEncoderAudioQualityKey = "AVEncoderAudioQualityKey";
inline constexpr const char* AVLinearPCMIsBigEndianKey = "AVLinearPCMIsBigEndianKey";
inline constexpr const char* AVLinearPCMIsFloatKey = "AVLinearPCMIsFloatKey";
inline constexpr const char* AVLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";

inline constexpr int64_t kAudioFormatLinearPCM = 1819304813;  // 'lpcm'
inline constexpr int64_t kAudioFormatMPEG4AAC = 1633772320;   // 'aac '
inline constexpr int64_t AVAudioQualityHigh = 96;
