#pragma once
// The media types that tracks and capture devices are asked by.
inline constexpr const char* AVMediaTypeVideo = "vide";
inline constexpr const char* AVMediaTypeAudio = "soun";
