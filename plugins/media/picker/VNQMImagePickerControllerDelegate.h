#pragma once
// The album picker's delegate: every operation is optional (the default answers "not
// implemented", docs/architecture.md), so the picker and the image manager call only those a
// delegate answers. Held weakly by whoever asks it; main thread, except the two filters, which
// the album and asset queries call from global queues.
#include <memory>
#include <optional>
#include <string>

#include "platform/media/PHFetchResult.h"

class PHAsset;

class VNQMImagePickerControllerDelegate {
 public:
  virtual ~VNQMImagePickerControllerDelegate() = default;
  // isAlbumCanSelect:result: whether the album (its title, its assets) is listed.
  virtual std::optional<bool> isAlbumCanSelect(const std::string&, const std::shared_ptr<PHFetchResult<PHAsset>>&) {
    return std::nullopt;
  }
  // isAssetCanSelect: whether the asset gets a model.
  virtual std::optional<bool> isAssetCanSelect(const std::shared_ptr<PHAsset>&) { return std::nullopt; }
};
