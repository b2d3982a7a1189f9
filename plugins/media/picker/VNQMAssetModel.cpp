/*
 * Builds picker models in two layers: the longer factory calls the shorter one for asset and type,
 * then adds the duration text and the slow-motion mark.
 */
#include "plugins/media/picker/VNQMAssetModel.h"

#include "platform/media/PHAsset.h"

std::shared_ptr<VNQMAssetModel> VNQMAssetModel::modelWithAsset(std::shared_ptr<PHAsset> asset, uint64_t type) {
  auto model = std::make_shared<VNQMAssetModel>();
  model->asset = std::move(asset);
  model->type = type;
  return model;
}

std::shared_ptr<VNQMAssetModel> VNQMAssetModel::modelWithAsset(std::shared_ptr<PHAsset> asset, uint64_t type,
                                                               std::string timeLength) {
  auto model = modelWithAsset(std::move(asset), type);
  model->timeLength = std::move(timeLength);
  // `asset` was moved from above and is empty by now, so the test reads the model's pointer.
  if (type == VNQMAssetModelMediaTypeVideo && model->asset &&
      model->asset->mediaSubtypes() == PHAssetMediaSubtypeVideoHighFrameRate)
    model->isSlowMotionVideo = true;
  return model;
}
