#pragma once
// The media framework's error domain and the codes this layer answers with.
#include <cstdint>

inline constexpr const char* AVFoundationErrorDomain = "AVFoundationErrorDomain";
inline constexpr int64_t AVErrorUnknown = -11800;
inline constexpr int64_t AVErrorFileFormatNotRecognized = -11828;
inline constexpr int64_t AVErrorDecodeFailed = -11821;
inline constexpr int64_t AVErrorEncoderNotFound = -11834;
inline constexpr int64_t AVErrorOutputURLNotSet = -11820;  // the export session's "Output URL not set"
