#pragma once
// What an asset export session tells its delegate; both operations optional (the default
// body answers "not handled"). Progress comes on the main thread, frame drawing on the
// session's video queue.
#include <optional>

#include "platform/media/CMTime.h"
#include "platform/graphics/CVPixelBuffer.h"
#include "platform/runtime/Done.h"

class HXAssetExportSession;

class HXAssetExportSessionDelegate {
 public:
  virtual ~HXAssetExportSessionDelegate() = default;
  virtual std::optional<Done> assetExportSessionDidProgress(HXAssetExportSession&) { return std::nullopt; }
  // Draws the output frame for the decoded `frame` into `toBuffer` (from the writer's pool);
  // an answer means the drawn buffer is written in place of the frame.
  virtual std::optional<Done> assetExportSession(HXAssetExportSession&, const CVPixelBuffer& /*frame*/,
                                                 CMTime /*presentationTime*/, CVPixelBuffer& /*toBuffer*/) {
    return std::nullopt;
  }
};
