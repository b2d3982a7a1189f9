#pragma once
// Private to platform/graphics: writes GIF89a files with the GIF library, one palette of
// its quantizer per frame. Pure function; any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/CGImage.h"

struct GIFFrame {
  std::shared_ptr<const CGImage> image;
  int delayHundredths = 0;
};

// Empty when the library fails. With a loop count the file repeats that many times (0: forever).
std::vector<uint8_t> encodeGIF(const std::vector<GIFFrame>& frames, std::optional<int64_t> loopCount);
