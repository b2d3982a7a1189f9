#pragma once
// What a sticker page tells its owner: the data and still picture of the sticker tapped, and
// its index in the tab. Optional: the default body answers std::nullopt. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/Done.h"

class UIImage;

class YRCollectionViewDelegate {
 public:
  virtual ~YRCollectionViewDelegate() = default;
  // didSelectData:thumbnailImage:index:
  virtual std::optional<Done> didSelectData(const std::vector<uint8_t>& /*data*/,
                                            const std::shared_ptr<UIImage>& /*thumbnailImage*/, int64_t /*index*/) {
    return std::nullopt;
  }
};
