#pragma once
// GIF data as an animated image for the preview: at most about the configuration's
// gifPreviewMaxImagesCount frames, taking every interval-th frame, the kept frames' durations
// multiplied by the interval but by at most 3. Any thread.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class CGImageSource;
class UIImage;

// Null for no data; a still image for one frame.
std::shared_ptr<UIImage> sd_qm_animatedGIFWithData(const std::optional<std::vector<uint8_t>>& data);
// The frame's unclamped delay, else its delay, else 0.1 s; below 0.011 s counts as 0.1 s.
float sd_frameDurationAtIndex(size_t index, const CGImageSource& source);
