#pragma once
// The camera's capture options (ZPBaseOption's fields and its own), with the camera's
// defaults. A plain record: made per call on the main thread, then only read.
#include <memory>

#include "plugins/media/shared/ZPBaseOption.h"

struct ZPCameraOption : ZPBaseOption {
  ZPCameraOption();

  // The system picker's video quality: 0 high, 1 medium, 2 low, 3 640x480, 4 1280x720,
  // 5 960x540; also picks the photo size.
  int64_t resolution = 4;
  int64_t cameraDevice = 0;          // 0 rear, 1 front
  int64_t captureMode = 0;           // 1 photo, 0 video; set by the camera, not the page
  int64_t encodingType = 1;          // photo file: 0 PNG, 1 JPEG
  float videoMaximumDuration = 0;    // seconds, handed to the system picker as it is

  // optionWithJSON: init, then the camera keys (not the base's parse).
  static std::shared_ptr<ZPCameraOption> optionWithJSON(const nlohmann::json& options);
};
