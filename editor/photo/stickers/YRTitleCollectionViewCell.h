#pragma once
// A tab of the sticker display: its title in one centred line, coloured between the normal
// and the selected colour. Main thread only; owned by the tab bar.
#include <memory>
#include <string>

#include "editor/photo/stickers/YRBaseCollectionViewCell.h"

class UILabel;

class YRTitleCollectionViewCell : public YRBaseCollectionViewCell {
 public:
  static std::string identifier() { return "YRTitleCollectionViewCell"; }
  static std::shared_ptr<YRTitleCollectionViewCell> initWithFrame(const CGRect& frame);
  explicit YRTitleCollectionViewCell(const CGRect& frame) : YRBaseCollectionViewCell(frame) {}

  // A YRCollectionViewTitleModel: its title in the system font of 16.
  void setCellData(std::shared_ptr<NSObject> data) override;
  // The colour `progress` of the way from the normal to the selected colour (select) or
  // back (not select).
  void showAnimationOfProgress(double progress, bool select);
  void prepareForReuse() override;
  std::shared_ptr<UILabel> label() const { return label_.lock(); }

 protected:
  void layoutSubviews() override;

 private:
  void _createCustomView();

  std::weak_ptr<UILabel> label_;
};
