#pragma once
// What the sticker bar's owner hears: the still picture of the sticker the user tapped. The
// operation is optional (std::nullopt: not answered). Main thread.
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"

class HXStickerBar;
class UIImage;

class HXStickerBarDelegate {
 public:
  virtual ~HXStickerBarDelegate() = default;
  // hx_stickerBar:didSelectImage: (the picture may be null)
  virtual std::optional<Done> hx_stickerBar(HXStickerBar&, const std::shared_ptr<UIImage>& /*image*/) {
    return std::nullopt;
  }
};
