#pragma once
// The record the photo editor hands back when the user confirms: the rendered picture, a
// small poster, the preview encoded for a file (GIF when animated, JPEG when still), the frame
// durations, the unedited source and the edit state that continues the edit (setPhotoEdit).
// Made once per confirmation off the main thread and never changed, so any thread may read it.
#include <memory>
#include <optional>
#include <vector>

#include "editor/photo/views/HXEditingViewData.h"

class UIImage;

class HXPhotoEdit {
 public:
  HXPhotoEdit(std::shared_ptr<UIImage> editImage, std::shared_ptr<UIImage> previewImage, HXEditingViewPhotoEditData data)
      : HXPhotoEdit(std::move(editImage), std::move(previewImage), std::nullopt, std::move(data)) {}
  // The poster and the preview data are derived here from the rendered picture; slow for a
  // large or animated one.
  HXPhotoEdit(std::shared_ptr<UIImage> editImage, std::shared_ptr<UIImage> previewImage,
              std::optional<std::vector<double>> durations, HXEditingViewPhotoEditData data);

  // The rendered picture, its shorter side at most 160 points, the aspect kept.
  const std::shared_ptr<UIImage>& editPosterImage() const { return editPosterImage_; }
  const std::shared_ptr<UIImage>& editPreviewImage() const { return editPreviewImage_; }
  // Null when the encoder failed (or there was no picture).
  const std::optional<std::vector<uint8_t>>& editPreviewData() const { return editPreviewData_; }
  const std::optional<std::vector<double>>& durations() const { return durations_; }
  const std::shared_ptr<UIImage>& editImage() const { return editImage_; }
  const HXEditingViewPhotoEditData& editData() const { return editData_; }

 private:
  void setEditingImage(const std::shared_ptr<UIImage>& preview, const std::optional<std::vector<double>>& durations);

  std::shared_ptr<UIImage> editPosterImage_;
  std::shared_ptr<UIImage> editPreviewImage_;
  std::optional<std::vector<uint8_t>> editPreviewData_;
  std::optional<std::vector<double>> durations_;
  std::shared_ptr<UIImage> editImage_;
  HXEditingViewPhotoEditData editData_;
};
