#pragma once
// Begin and end of drawing, splashing and sticker moves, told to the editor's controller.
// Every operation is optional: the default answers "not implemented" and nothing happens.
// Held weakly by the editing surfaces; main thread only.
#include <optional>

#include "platform/runtime/Done.h"

class HXPhotoEditDelegate {
 public:
  virtual ~HXPhotoEditDelegate() = default;
  // HXPhotoEditDrawDelegate
  virtual std::optional<Done> hx_photoEditDrawBegan() { return std::nullopt; }
  virtual std::optional<Done> hx_photoEditDrawEnded() { return std::nullopt; }
  // HXPhotoEditStickerDelegate; `isActive`: the tapped sticker was active before the tap.
  virtual std::optional<Done> hx_photoEditStickerDidSelectViewIsActive(bool /*isActive*/) { return std::nullopt; }
  virtual std::optional<Done> hx_photoEditStickerMovingBegan() { return std::nullopt; }
  virtual std::optional<Done> hx_photoEditStickerMovingEnded() { return std::nullopt; }
  // HXPhotoEditSplashDelegate
  virtual std::optional<Done> hx_photoEditSplashBegan() { return std::nullopt; }
  virtual std::optional<Done> hx_photoEditSplashEnded() { return std::nullopt; }
};
