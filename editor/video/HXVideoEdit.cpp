/*
 * Bundles an edit's inputs with what can be read from its result: length, first frame and poster.
 * Everything is computed once, during creation, and a result that cannot be read still gives an
 * object, with its length at 0 and its images unset.
 */
#include "editor/video/HXVideoEdit.h"

#include <cmath>

#include "editor/photo/brushes/UIImageHXBlurryBrush.h"
#include "editor/video/AVAssetHXAssetDegress.h"
#include "platform/media/AVURLAsset.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<HXVideoEdit> HXVideoEdit::initWithEditAsset(std::shared_ptr<AVAsset> editAsset, std::string editFinalURL,
                                                            std::optional<HXVideoEditingViewPhotoEditData> data) {
  auto edit = std::make_shared<HXVideoEdit>();
  edit->editAsset_ = std::move(editAsset);
  edit->editFinalURL_ = std::move(editFinalURL);
  edit->editData_ = std::move(data);
  std::shared_ptr<AVAsset> rendered = edit->editAsset_;
  if (!edit->editFinalURL_.empty()) {
    auto file = AVURLAsset::URLAssetWithURL(edit->editFinalURL_);
    file->loadSynchronously();  // a file that cannot be read has no duration and no frame
    rendered = file;
  }
  // Neither a file nor an edited asset: the images stay null and the duration stays 0.
  if (!rendered) return edit;
  edit->duration_ = CMTimeGetSeconds(rendered->duration());
  // An invalid or indefinite time converts to NaN or infinity, which callers would carry into
  // their own arithmetic; both become 0.
  if (!std::isfinite(edit->duration_) || edit->duration_ < 0) edit->duration_ = 0;
  edit->editPreviewImage_ = hx_firstImage(rendered);
  if (edit->editPreviewImage_) {
    const CGSize poster = HXME_scaleImageSizeBySize(edit->editPreviewImage_->size(), {160, 160}, true);
    edit->editPosterImage_ = HXME_scaleToFitSize(edit->editPreviewImage_, poster);
  }
  return edit;
}
