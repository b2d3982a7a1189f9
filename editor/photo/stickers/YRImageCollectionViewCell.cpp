/*
 * Shows one sticker and drives its load state from the cell that displays it. setCellData picks
 * the path by content type: files and stored downloads go through showData, other remote stickers
 * through _download, assets through YRPHAssetManager. Asynchronous answers hold the cell weakly
 * and the content strongly; they record the state on the content first and touch the views only
 * where the cell still shows that content. The state lives in the content, not the cell, so it
 * survives reuse.
 */
#include "editor/photo/stickers/YRImageCollectionViewCell.h"

#include "editor/photo/common/NSDataCompressDecodedImage.h"
#include "editor/photo/stickers/HXDownloadInfo.h"
#include "editor/photo/stickers/HXDownloadManager.h"
#include "editor/photo/stickers/HXStickerProgressView.h"
#include "editor/photo/stickers/UIViewHXDownloadManager.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "editor/photo/stickers/YRDataImageView.h"
#include "editor/photo/stickers/YRPHAssetManager.h"
#include "editor/photo/stickers/YRStickerContent.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/media/PHImageManager.h"
#include "platform/ui/CAGradientLayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UILabel.h"

namespace {
constexpr double kBottomHeight = 25;

// A negative inset grows the rectangle by half the margin on each side: with a margin of 10, an 80
// by 80 cell gets a mask at (-5, -5) of 90 by 90, whose corner radius is then 4.5.
CGRect maskFrame(const CGRect& content) {
  const double m = YRConfigTool::shareInstance()->itemMargin();
  return CGRectInset(content, -m / 2, -m / 2);
}
}  // namespace

// Cells must be made through here: the constructor alone leaves maskLayer_ null, and
// layoutSubviews and showMaskLayer use it without a check.
std::shared_ptr<YRImageCollectionViewCell> YRImageCollectionViewCell::initWithFrame(const CGRect& frame) {
  auto cell = std::make_shared<YRImageCollectionViewCell>(frame);
  cell->_initSubViewAndDataSources();
  return cell;
}

YRImageCollectionViewCell::~YRImageCollectionViewCell() {
  // The view-keyed request is already unreachable here, so the one kept is withdrawn.
  if (download_) HXDownloadManager::shareHXDownloadManager()->hx_downloadCancelInfo(download_);
}

void YRImageCollectionViewCell::_initSubViewAndDataSources() {
  auto content = contentView();
  content->setBackgroundColor(UIColor::clearColor());
  const CGRect bounds = content->bounds();

  auto image = std::make_shared<YRDataImageView>(bounds);
  image->setContentMode(UIViewContentMode::ScaleAspectFit);
  image->setClipsToBounds(true);
  image->setImage(YRConfigTool::shareInstance()->normalImage());
  content->addSubview(image);
  // The content view owns the subviews and the cell keeps weak references only, which is why every
  // later use tests the getter's answer for null.
  imageView_ = image;

  auto progress = HXStickerProgressView::init();
  content->addSubview(progress);
  content->bringSubviewToFront(progress);
  progressView_ = progress;

  // A strip along the bottom edge: in an 80 by 80 cell it starts at y = 55, and the label inset by
  // 2.5 and 5 is left with 75 by 15.
  auto bottom = std::make_shared<UIView>(
      CGRectMake(0, bounds.size.height - kBottomHeight, bounds.size.width, kBottomHeight));
  auto gradient = std::make_shared<CAGradientLayer>();
  gradient->setColors({UIColor::colorWithWhite(0, 0), UIColor::colorWithWhite(0, 0.8)});
  gradient->setFrame(bottom->bounds());
  bottom->layer()->insertSublayer(gradient, 0);
  gradient_ = gradient;
  auto label = std::make_shared<UILabel>(CGRectInset(bottom->bounds(), 2.5, 5));
  label->setTextAlignment(NSTextAlignmentRight);
  label->setTextColor(UIColor::whiteColor());
  label->setText("GIF");
  bottom->addSubview(label);
  content->addSubview(bottom);
  bottomView_ = bottom;
  bottomLab_ = label;

  auto mask = std::make_shared<CAShapeLayer>();
  const CGRect frame = maskFrame(bounds);
  mask->setFrame(frame);
  mask->setHidden(true);
  mask->setCornerRadius(0.05 * frame.size.width);
  mask->setBackgroundColor(UIColor::colorWithWhite(0.5, 0.7));
  mask->setFillColor(std::nullopt);
  // Behind the sticker: the content view draws its sublayers under its subviews.
  content->layer()->insertSublayer(mask, 0);
  maskLayer_ = mask;
}

void YRImageCollectionViewCell::layoutSubviews() {
  YRBaseCollectionViewCell::layoutSubviews();
  const CGRect bounds = contentView()->bounds();
  if (auto image = imageView()) image->setFrame(bounds);
  if (auto progress = progressView()) progress->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
  if (auto bottom = bottomView()) {
    bottom->setFrame(CGRectMake(0, bounds.size.height - kBottomHeight, bounds.size.width, kBottomHeight));
    // Layers added by hand do not follow their view's size, so the gradient here and the mask
    // below are given new frames on each layout.
    if (gradient_) gradient_->setFrame(bottom->bounds());
    if (auto label = bottomLab()) label->setFrame(CGRectInset(bottom->bounds(), 2.5, 5));
  }
  const CGRect frame = maskFrame(bounds);
  maskLayer_->setFrame(frame);
  maskLayer_->setCornerRadius(0.05 * frame.size.width);
}

std::shared_ptr<YRStickerContent> YRImageCollectionViewCell::content() const {
  // Data of another class gives null, which setCellData treats as nothing to load.
  return std::dynamic_pointer_cast<YRStickerContent>(cellData());
}

std::shared_ptr<UIImage> YRImageCollectionViewCell::image() const {
  auto view = imageView();
  return view ? view->image() : nullptr;
}

void YRImageCollectionViewCell::setImage(std::shared_ptr<UIImage> image) {
  if (auto view = imageView()) view->setImage(std::move(image));
}

void YRImageCollectionViewCell::showMaskLayer(bool show) { maskLayer_->setHidden(!show); }

void YRImageCollectionViewCell::setCellData(std::shared_ptr<NSObject> data) {
  // The base call comes first because content() below reads the cell data back.
  YRBaseCollectionViewCell::setCellData(data);
  layoutIfNeeded();  // pictures are decoded at the image view's size
  if (auto bottom = bottomView()) bottom->setHidden(true);
  auto c = content();
  if (!c) return;
  // A failed sticker is not loaded again just by being shown, so scrolling past it starts no new
  // request; resetForDownloadFail is the way to retry.
  if (c->state() == YRStickerContentStateFailed) return setImage(YRConfigTool::shareInstance()->failureImage());
  switch (c->type()) {
    case YRStickerContentType::FileURL: {
      const NSURL& url = std::get<NSURL>(c->content());
      // A path that cannot be percent-decoded is used as it stands, and a file that cannot be read
      // goes on to the format test as empty bytes.
      const auto data = readFileBytes(NSStringEncoding::stringByRemovingPercentEncoding(url.path).value_or(url.path));
      showData(c, data.value_or(std::vector<uint8_t>{}));
      break;
    }
    case YRStickerContentType::URL: {
      if (auto data = dataFromCacheWithURL(*this, std::get<NSURL>(c->content())))
        showData(c, *data);
      else
        _download(c);
      break;
    }
    case YRStickerContentType::Asset: {
      setImage(YRConfigTool::shareInstance()->normalImage());
      if (auto progress = progressView()) {
        progress->setHidden(false);
        progress->setProgress(0);
      }
      std::weak_ptr<YRImageCollectionViewCell> weak = weakAs<YRImageCollectionViewCell>();
      // The width passed becomes the shorter side of the picture asked for. The handler ignores
      // the degraded flag, so if a rough picture arrives before the final one, each is shown in
      // turn.
      YRPHAssetManager::yr_GetPhotoWithAsset(
          std::get<std::shared_ptr<PHAsset>>(c->content()), frame().size.width,
          [weak, c](std::shared_ptr<UIImage> image, const std::optional<PHImageResultInfo>&, bool) {
            auto self = weak.lock();
            if (!self) return;
            if (auto progress = self->progressView()) progress->setHidden(true);
            c->setState(image ? YRStickerContentStateReady : YRStickerContentStateFailed);
            // Only while the cell still shows this sticker (it may have been reused).
            if (self->content() == c) self->setImage(image ? image : YRConfigTool::shareInstance()->failureImage());
          },
          [weak](double value, const std::optional<NSError>&, bool*, const PHImageResultInfo&) {
            auto self = weak.lock();
            if (auto progress = self ? self->progressView() : nullptr) progress->setProgress(float(value));
          });
      break;
    }
    case YRStickerContentType::Other:
      break;
  }
}

void YRImageCollectionViewCell::showData(const std::shared_ptr<YRStickerContent>& content,
                                         const std::vector<uint8_t>& data) {
  // The format is tested before decoding, so the content's state is settled on return even though
  // the picture itself appears later, once yr_dataForImage has decoded it.
  if (yr_imageFormatForImageData(data) == YRImageFormatUndefined) {
    content->setState(YRStickerContentStateFailed);
    return setImage(YRConfigTool::shareInstance()->failureImage());
  }
  content->setState(YRStickerContentStateReady);
  if (auto bottom = bottomView()) bottom->setHidden(true);
  if (auto image = imageView()) image->yr_dataForImage(data);
}

void YRImageCollectionViewCell::_download(const std::shared_ptr<YRStickerContent>& content) {
  if (!content || content->type() != YRStickerContentType::URL) return;
  content->setState(YRStickerContentStateDownloading);
  setImage(YRConfigTool::shareInstance()->normalImage());
  if (auto progress = progressView()) {
    progress->setHidden(false);
    // Progress is kept on the content, so a sticker that comes back on screen starts its ring
    // where its download had got to, not at zero.
    progress->setProgress(content->progress());
  }
  const NSURL url = std::get<NSURL>(content->content());
  // The same sticker shown again while this cell downloads it (a reload of the page) keeps
  // its download rather than starting it over.
  if (auto current = hx_downloadInfo(*this);
      current && current == download_ && downloadContent_.lock() == content &&
      current->downloadURL.absoluteString == url.absoluteString)
    return;
  std::weak_ptr<YRImageCollectionViewCell> weak = weakAs<YRImageCollectionViewCell>();
  hx_downloadImageWithURL(
      *this, url,
      [weak, content, url](float value, const NSURL& reported) {
        auto self = weak.lock();
        // A report for an address other than the one asked for is dropped before it can change the
        // content or clear download_.
        if (!self || reported.absoluteString != url.absoluteString) return;
        content->setProgress(value);
        // A cell reused for another sticker keeps this download for its sticker's sake only.
        if (self->content() != content) return;
        if (auto progress = self->progressView()) progress->setProgress(value);
      },
      [weak, content, url](std::optional<std::vector<uint8_t>> data, std::optional<NSError> error,
                           const NSURL& reported) {
        auto self = weak.lock();
        if (!self || reported.absoluteString != url.absoluteString) return;
        // Cleared before the reuse check below, because this request is over whichever sticker the
        // cell now shows, and the destructor should not cancel a finished one.
        self->download_ = nullptr;
        // Bytes that arrive without an error can still be something other than a picture, a web
        // page for instance, so the format decides between ready and failed.
        const bool picture = data && !error && yr_imageFormatForImageData(*data) != YRImageFormatUndefined;
        content->setState(picture ? YRStickerContentStateReady : YRStickerContentStateFailed);
        // The state above is already recorded, so the sticker is known as ready or failed when it
        // is next shown; only the views are left alone.
        if (self->content() != content) return;
        if (auto progress = self->progressView()) progress->setHidden(true);
        if (picture) {
          if (auto image = self->imageView()) image->yr_dataForImage(data);
          if (auto bottom = self->bottomView()) bottom->setHidden(true);
        } else {
          self->setImage(YRConfigTool::shareInstance()->failureImage());
        }
      });
  // Read back once the request has started, since it is looked up by view. The destructor cancels
  // this copy, and the check for a repeated showing compares against it.
  download_ = hx_downloadInfo(*this);
  downloadContent_ = content;
}

void YRImageCollectionViewCell::resetForDownloadFail() {
  auto c = content();
  // Any other state is left alone. The first call moves the content to downloading, so a second
  // one made meanwhile does nothing.
  if (!c || c->state() != YRStickerContentStateFailed) return;
  c->setState(YRStickerContentStateDownloading);
  _download(c);
}

void YRImageCollectionViewCell::prepareForReuse() {
  YRBaseCollectionViewCell::prepareForReuse();
  // Setting no image also raises the image view's generation, so a decode begun for the old
  // sticker is discarded when it finishes. A running download is not cancelled here and goes on
  // updating its own content.
  setImage(nullptr);
  if (auto progress = progressView()) {
    progress->setProgress(0);
    progress->setHidden(true);
  }
}
