#pragma once
// An image view fed with picture bytes: the first frame is decoded off the main queue at
// the view's size and content mode, then shown. Main thread only; owned by its superview.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/UIImageView.h"

class YRDataImageView : public UIImageView {
 public:
  using UIImageView::UIImageView;

  // YES when the last bytes given held more than one frame.
  bool isGif() const { return isGif_; }
  // No bytes: no image. Bytes holding no frame: the image stays. A later call or image
  // replaces a decode still under way (a reused cell never shows its old sticker late).
  void yr_dataForImage(const std::optional<std::vector<uint8_t>>& data);
  void setImage(std::shared_ptr<UIImage> image);

 private:
  bool isGif_ = false;
  uint64_t generation_ = 0;  // counts the images asked for; a decode shows only if still the last
};
