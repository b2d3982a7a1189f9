#pragma once
// The album picker's delegate: every operation is optional (the default answers "not
// implemented", docs/architecture.md), so the picker and the image manager call only those a
// delegate answers. Held weakly by whoever asks it; main thread, except the two filters, which
// the album and asset queries call from global queues.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/PHFetchResult.h"
#include "platform/media/PHImageManager.h"
#include "platform/runtime/Done.h"

class PHAsset;
class UIImage;
class VNQMImagePickerController;

class VNQMImagePickerControllerDelegate {
 public:
  virtual ~VNQMImagePickerControllerDelegate() = default;
  // imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:
  virtual std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::vector<std::shared_ptr<UIImage>>&,
                                                    const std::vector<std::shared_ptr<PHAsset>>&, bool) {
    return std::nullopt;
  }
  // ...didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:infos:
  virtual std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::vector<std::shared_ptr<UIImage>>&,
                                                    const std::vector<std::shared_ptr<PHAsset>>&, bool,
                                                    const std::vector<PHImageResultInfo>&) {
    return std::nullopt;
  }
  // ...didFinishPickingVideo:sourceAssets:isSelectOriginalPhoto: (the cover picture)
  virtual std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::shared_ptr<UIImage>&,
                                                    const std::shared_ptr<PHAsset>&, bool) {
    return std::nullopt;
  }
  // ...didFinishPickingGifImage:sourceAssets:
  virtual std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::shared_ptr<UIImage>&,
                                                    const std::shared_ptr<PHAsset>&) {
    return std::nullopt;
  }
  virtual std::optional<Done> qm_imagePickerControllerDidCancel(VNQMImagePickerController&) { return std::nullopt; }
  virtual std::optional<Done> qm_imagePickerControllerPickOverMaxCount(VNQMImagePickerController&) { return std::nullopt; }
  // isAlbumCanSelect:result: whether the album (its title, its assets) is listed.
  virtual std::optional<bool> isAlbumCanSelect(const std::string&, const std::shared_ptr<PHFetchResult<PHAsset>>&) {
    return std::nullopt;
  }
  // isAssetCanSelect: whether the asset gets a model.
  virtual std::optional<bool> isAssetCanSelect(const std::shared_ptr<PHAsset>&) { return std::nullopt; }
};
