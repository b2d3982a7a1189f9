#pragma once
// The video editor's result: the edited asset, the rendered MP4, the edit state to reopen the
// edit with, the rendered file's first frame, a poster of it 160 points on its shorter side,
// and the file's length. Read-only once made; making it reads the file (off the main thread
// is fine).
#include <memory>
#include <optional>
#include <string>

#include "editor/video/HXVideoEditingViewData.h"

class AVAsset;
class UIImage;

class HXVideoEdit {
 public:
  // Opens the file at `editFinalURL` (or, without one, uses the edited asset) for the
  // duration and the first frame.
  static std::shared_ptr<HXVideoEdit> initWithEditAsset(std::shared_ptr<AVAsset> editAsset, std::string editFinalURL,
                                                        std::optional<HXVideoEditingViewPhotoEditData> data);

  const std::shared_ptr<AVAsset>& editAsset() const { return editAsset_; }
  const std::string& editFinalURL() const { return editFinalURL_; }
  const std::optional<HXVideoEditingViewPhotoEditData>& editData() const { return editData_; }
  const std::shared_ptr<UIImage>& editPreviewImage() const { return editPreviewImage_; }
  const std::shared_ptr<UIImage>& editPosterImage() const { return editPosterImage_; }
  double duration() const { return duration_; }

 private:
  std::shared_ptr<AVAsset> editAsset_;
  std::string editFinalURL_;
  std::optional<HXVideoEditingViewPhotoEditData> editData_;
  std::shared_ptr<UIImage> editPreviewImage_;
  std::shared_ptr<UIImage> editPosterImage_;
  double duration_ = 0;
};
