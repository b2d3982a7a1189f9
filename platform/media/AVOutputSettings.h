#pragma once
// The settings dictionaries of readers' outputs and writers' inputs as typed records: the
// platform's keys become fields, and a field left at its zero value was not given. Plain
// values: any thread.
#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* AVVideoCodecTypeH264 = "avc1";
inline constexpr const char* AVVideoScalingModeResizeAspectFill = "AVVideoScalingModeResizeAspectFill";
inline constexpr const char* AVVideoProfileLevelH264HighAutoLevel = "H264_High_AutoLevel";
inline constexpr int64_t kAudioFormatLinearPCMID = 1819304813;  // 'lpcm'
inline constexpr int64_t kAudioFormatMPEG4AACID = 1633772320;   // 'aac '
inline constexpr uint32_t kAudioChannelLayoutTag_Stereo = (101u << 16) + 2;

// AVVideoCompressionPropertiesKey.
struct AVVideoCompressionProperties {
  int64_t averageBitRate = 0;                 // AVVideoAverageBitRateKey
  std::string profileLevel;                   // AVVideoProfileLevelKey
  std::optional<bool> allowFrameReordering;   // AVVideoAllowFrameReorderingKey
  double expectedSourceFrameRate = 0;         // AVVideoExpectedSourceFrameRateKey
  double averageNonDroppableFrameRate = 0;    // AVVideoAverageNonDroppableFrameRateKey
};

// A video writer input's encoder settings.
struct AVVideoSettings {
  std::string codec = AVVideoCodecTypeH264;  // AVVideoCodecKey
  int width = 0, height = 0;                 // AVVideoWidthKey, AVVideoHeightKey
  std::string scalingMode;                   // AVVideoScalingModeKey
  std::optional<AVVideoCompressionProperties> compressionProperties;
};

// An audio writer input's encoder settings, or the PCM a reader output decodes to.
struct AVAudioSettings {
  int64_t formatID = kAudioFormatMPEG4AACID;  // AVFormatIDKey
  uint32_t channelLayoutTag = 0;               // AVChannelLayoutKey's layout tag; 0: none given
  int numberOfChannels = 2;                    // AVNumberOfChannelsKey
  double sampleRate = 44100;                   // AVSampleRateKey
  int64_t encoderBitRate = 0;                  // AVEncoderBitRateKey
  // linear PCM
  int linearPCMBitDepth = 16;
  bool linearPCMIsBigEndian = false, linearPCMIsFloat = false, linearPCMIsNonInterleaved = false;
};

// A video reader output's decoding settings, or a pixel-buffer adaptor's attributes.
struct AVPixelBufferAttributes {
  uint32_t pixelFormatType = 0;  // kCVPixelBufferPixelFormatTypeKey; 0: none given
  int width = 0, height = 0;     // kCVPixelBufferWidthKey, kCVPixelBufferHeightKey
  bool ioSurfaceBacked = false;  // kCVPixelBufferIOSurfacePropertiesKey given
  bool openGLESCompatible = false;
};
