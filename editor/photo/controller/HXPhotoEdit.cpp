/*
 * Derives the poster and the encoded preview from the rendered picture once, during construction,
 * so that readers later find finished values. A null picture leaves both empty, while the source,
 * durations and edit state are still kept.
 */
#include "editor/photo/controller/HXPhotoEdit.h"

#include <algorithm>

#include "editor/photo/brushes/UIImageHXBlurryBrush.h"
#include "editor/photo/common/HXAnimatedGIFRepresentation.h"
#include "platform/ui/UIImage.h"

namespace {
constexpr double kPosterSide = 160;
}  // namespace

HXPhotoEdit::HXPhotoEdit(std::shared_ptr<UIImage> editImage, std::shared_ptr<UIImage> previewImage,
                         std::optional<std::vector<double>> durations, HXEditingViewPhotoEditData data)
    : editImage_(std::move(editImage)), editData_(std::move(data)) {
  setEditingImage(previewImage, durations);
}

void HXPhotoEdit::setEditingImage(const std::shared_ptr<UIImage>& preview,
                                  const std::optional<std::vector<double>>& durations) {
  editPreviewImage_ = preview;
  durations_ = durations;
  if (!preview) return;
  const CGSize size = preview->size();
  // The picture's own sides take part so that a small one is not enlarged: 4000 by 3000 gives 160,
  // but 400 by 100 gives 100.
  const double side = std::min({size.width, size.height, kPosterSide});
  const CGSize poster = HXME_scaleImageSizeBySize(size, CGSizeMake(side, side), true);
  const auto& frames = preview->images();
  if (!frames.empty()) {
    editPosterImage_ = HXME_scaleToFitSize(frames.front(), poster);
    // The given durations count only when there is one for each frame; otherwise the encoder gets
    // the picture alone. The poster shows the first frame.
    editPreviewData_ = durations && durations->size() == frames.size()
                           ? HXAnimatedGIFRepresentationWithDurations(preview, *durations, 0, nullptr)
                           : HXAnimatedGIFRepresentation(preview);
    return;
  }
  editPosterImage_ = HXME_scaleToFitSize(preview, poster);
  editPreviewData_ = HXJPEGRepresentation(preview);
}
