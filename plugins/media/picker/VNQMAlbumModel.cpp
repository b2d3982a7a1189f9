/*
 * Holds an album's assets and counts how many of them are selected. Models and selection may
 * arrive in either order; each setter stores its part, and the count runs once both are there.
 */
#include "plugins/media/picker/VNQMAlbumModel.h"

#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"

void VNQMAlbumModel::setResult(std::shared_ptr<PHFetchResult<PHAsset>> result, bool needFetchAssets) {
  result_ = std::move(result);
  if (!needFetchAssets) return;
  VNQMImageManager::manager()->getAssetsFromFetchResult(result_, [this](Models models) {
    models_ = std::move(models);
    hasModels_ = true;
    if (hasSelection_) checkSelectedModels();
  });
}

void VNQMAlbumModel::setSelectedModels(Models selected) {
  selectedModels_ = std::move(selected);
  hasSelection_ = true;
  if (hasModels_) checkSelectedModels();
}

void VNQMAlbumModel::checkSelectedModels() {
  // Starts from zero so repeated calls don't add up, and walks the album's models, so an asset
  // selected twice counts once.
  selectedCount_ = 0;
  std::vector<std::shared_ptr<PHAsset>> selectedAssets;
  for (const auto& m : selectedModels_) selectedAssets.push_back(m->asset);
  auto manager = VNQMImageManager::manager();
  for (const auto& m : models_)
    if (manager->isAssetsArray(selectedAssets, m->asset)) ++selectedCount_;
}
