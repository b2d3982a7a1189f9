#pragma once
// One sticker of a page. It moves its YRStickerContent through the load states: a file or
// stored download is tested for a picture and decoded, a remote sticker is downloaded with a
// progress ring, an asset is asked for its picture; a failure shows the failure picture.
// A grey rounded square behind the sticker marks it while it is long-pressed. Main thread
// only; owned by its grid.
#include <memory>
#include <string>

#include "editor/photo/stickers/YRBaseCollectionViewCell.h"

class CAGradientLayer;
class CAShapeLayer;
struct HXDownloadInfo;
class HXStickerProgressView;
class UIImage;
class UILabel;
class YRDataImageView;
class YRStickerContent;

class YRImageCollectionViewCell : public YRBaseCollectionViewCell {
 public:
  static std::string identifier() { return "YRImageCollectionViewCell"; }
  static std::shared_ptr<YRImageCollectionViewCell> initWithFrame(const CGRect& frame);
  explicit YRImageCollectionViewCell(const CGRect& frame) : YRBaseCollectionViewCell(frame) {}
  ~YRImageCollectionViewCell() override;

  // A YRStickerContent: shown, and loaded as its state and kind ask.
  void setCellData(std::shared_ptr<NSObject> data) override;
  // The sticker shown, or null.
  std::shared_ptr<YRStickerContent> content() const;
  void showMaskLayer(bool show);
  // A failed sticker is downloaded again.
  void resetForDownloadFail();
  void prepareForReuse() override;

  std::shared_ptr<UIImage> image() const;
  std::shared_ptr<YRDataImageView> imageView() const { return imageView_.lock(); }
  std::shared_ptr<HXStickerProgressView> progressView() const { return progressView_.lock(); }
  std::shared_ptr<UIView> bottomView() const { return bottomView_.lock(); }
  std::shared_ptr<UILabel> bottomLab() const { return bottomLab_.lock(); }
  std::shared_ptr<CAShapeLayer> maskLayer() const { return maskLayer_; }

 protected:
  void layoutSubviews() override;

 private:
  void _initSubViewAndDataSources();
  void _download(const std::shared_ptr<YRStickerContent>& content);
  // The format test on read bytes: a picture is decoded (state 2), else state 3.
  void showData(const std::shared_ptr<YRStickerContent>& content, const std::vector<uint8_t>& data);
  void setImage(std::shared_ptr<UIImage> image);

  std::weak_ptr<YRDataImageView> imageView_;
  std::weak_ptr<HXStickerProgressView> progressView_;
  std::weak_ptr<UIView> bottomView_;
  std::weak_ptr<UILabel> bottomLab_;
  std::shared_ptr<CAShapeLayer> maskLayer_;
  std::shared_ptr<CAGradientLayer> gradient_;
  // The request under way, withdrawn when the cell goes.
  std::shared_ptr<HXDownloadInfo> download_;
  std::weak_ptr<YRStickerContent> downloadContent_;
};
