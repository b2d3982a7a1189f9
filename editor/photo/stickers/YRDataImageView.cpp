/*
 * Counts the frames of the bytes at once, decodes them on the concurrent queue of YRConfigTool and
 * sets the result on the main queue, unless a newer request has raised the generation meanwhile.
 */
#include "editor/photo/stickers/YRDataImageView.h"

#include "editor/photo/common/NSDataCompressDecodedImage.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGImageSource.h"

void YRDataImageView::setImage(std::shared_ptr<UIImage> image) {
  ++generation_;
  UIImageView::setImage(std::move(image));
}

void YRDataImageView::yr_dataForImage(const std::optional<std::vector<uint8_t>>& data) {
  isGif_ = false;
  if (!data) return setImage(nullptr);
  auto source = CGImageSourceCreateWithData(*data);
  const size_t frames = source ? source->count() : 0;
  if (frames == 0) return;
  const uint64_t generation = ++generation_;
  isGif_ = frames != 1;
  // Size and mode are read here because the view belongs to the main queue; the bytes are copied
  // because the task may outlive the caller's vector.
  const CGSize size = frame().size;
  const auto mode = uint64_t(contentMode());
  std::weak_ptr<YRDataImageView> weak = weakAs<YRDataImageView>();
  auto bytes = std::make_shared<const std::vector<uint8_t>>(*data);
  YRConfigTool::shareInstance()->concurrentQueue()->async([weak, bytes, size, mode, generation] {
    // The first frame only, scaled to the view: the cell keeps no full-size picture.
    auto image = dataDecodedImageWithSize(*bytes, size, mode);
    DispatchQueue::main()->async([weak, image, generation] {
      auto self = weak.lock();
      // The base setter leaves the generation alone, so showing a result does not count as a new
      // request.
      if (self && self->generation_ == generation) self->UIImageView::setImage(image);
    });
  });
}
