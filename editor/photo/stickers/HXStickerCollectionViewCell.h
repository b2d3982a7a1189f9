#pragma once
// A plain sticker cell: one picture, fitted, over the whole content view, and a tag text.
// Main thread only; owned by its collection view.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UICollectionViewCell.h"

class UIImageView;

class HXStickerCollectionViewCell : public UICollectionViewCell {
 public:
  static std::string identifier() { return "HXStickerCollectionViewCell"; }
  static std::shared_ptr<HXStickerCollectionViewCell> initWithFrame(const CGRect& frame);
  explicit HXStickerCollectionViewCell(const CGRect& frame) : UICollectionViewCell(frame) {}

  const std::optional<std::string>& hx_tagStr() const { return hx_tagStr_; }
  void setHx_tagStr(std::optional<std::string> tag) { hx_tagStr_ = std::move(tag); }
  std::shared_ptr<UIImageView> hx_imageView() const { return hx_imageView_.lock(); }

  void prepareForReuse() override;

 protected:
  void layoutSubviews() override;

 private:
  void customInit();

  std::optional<std::string> hx_tagStr_;
  std::weak_ptr<UIImageView> hx_imageView_;
};
