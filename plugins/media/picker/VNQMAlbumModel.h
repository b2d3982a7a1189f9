#pragma once
// One album as the album list shows it: its title, its assets (a fetch result filtered by the
// pick's media options), their models when fetched, and how many of them the pick selected.
// Built on the thread that asks (the album list's global queue), then read on the main
// thread; no locks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/PHFetchResult.h"

class PHAsset;
struct VNQMAssetModel;

class VNQMAlbumModel {
 public:
  using Models = std::vector<std::shared_ptr<VNQMAssetModel>>;

  const std::string& name() const { return name_; }  // "" when none was stored
  void setName(std::string name) { name_ = std::move(name); }
  int64_t count() const { return count_; }
  void setCount(int64_t count) { count_ = count; }
  const std::shared_ptr<PHFetchResult<PHAsset>>& result() const { return result_; }
  // Stores the result; with `needFetchAssets` the image manager builds the models now.
  void setResult(std::shared_ptr<PHFetchResult<PHAsset>> result, bool needFetchAssets);
  const Models& models() const { return models_; }
  void setModels(Models models) {
    models_ = std::move(models);
    hasModels_ = true;
  }
  const Models& selectedModels() const { return selectedModels_; }
  // Counts again when the models are there.
  void setSelectedModels(Models selected);
  uint64_t selectedCount() const { return selectedCount_; }
  bool isCameraRoll() const { return isCameraRoll_; }
  void setIsCameraRoll(bool cameraRoll) { isCameraRoll_ = cameraRoll; }

  // How many models' assets are among the selection's, by object.
  void checkSelectedModels();

 private:
  std::string name_;
  int64_t count_ = 0;
  std::shared_ptr<PHFetchResult<PHAsset>> result_;
  Models models_;
  bool hasModels_ = false;
  Models selectedModels_;
  bool hasSelection_ = false;
  uint64_t selectedCount_ = 0;
  bool isCameraRoll_ = false;
};
