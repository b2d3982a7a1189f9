#pragma once
// The video editor's helpers on assets: the rotation of the first video track in degrees,
// its first frame as an image and its displayed size. Any thread (the image blocks while
// it decodes).
#include <memory>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"

class AVAsset;
class UIImage;

// 90, 270, 180 or 0 for the quarter, three-quarter, half and no turn; 0 for anything else or
// without a video track.
int hx_degressFromVideo(const AVAsset& asset);
// hx_firstImageWithSize at the main screen's size in pixels.
std::shared_ptr<UIImage> hx_firstImage(const std::shared_ptr<AVAsset>& asset, NSError* error = nullptr);
// The upright frame at one tick of the duration's timescale, fitted to `size`; null with
// the log line "thumbnailImageGenerationError %@" and `error` set when it cannot be made.
std::shared_ptr<UIImage> hx_firstImageWithSize(const std::shared_ptr<AVAsset>& asset, CGSize size,
                                               NSError* error = nullptr);
// The first video track's natural size through its transform, both sides positive; zero
// and the log line "Error reading the transformed video track" without one.
CGSize videoNaturalSize(const AVAsset& asset);
