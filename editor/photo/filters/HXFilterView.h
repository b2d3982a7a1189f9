#pragma once
// A stand-alone view showing a picture through one of seventeen colour matrices (type 0: the
// picture as it is). Main thread only; owns its image view as a subview.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/UIView.h"

class UIImage;
class UIImageView;

// The view's edit state {"HXFilterViewData": type}; kept in memory only.
struct HXFilterViewEditData {
  uint64_t HXFilterViewData = 0;
};

// The picture through the colour matrix of type 1 to 17; the very same picture for any
// other type (and null without a picture).
std::shared_ptr<UIImage> HXImageForColorMatrixType(const std::shared_ptr<UIImage>& image, uint64_t type);

class HXFilterView : public UIView {
 public:
  static std::shared_ptr<HXFilterView> initWithFrame(const CGRect& frame);
  explicit HXFilterView(const CGRect& frame) : UIView(frame) {}

  // The unfiltered picture (defaultImage); setting it shows it through the current type.
  std::shared_ptr<UIImage> image() const { return defaultImage_; }
  void setImage(std::shared_ptr<UIImage> image);
  // What the image view shows now.
  std::shared_ptr<UIImage> filterImage() const;
  uint64_t cmType() const { return cmType_; }
  void setCmType(uint64_t type);
  std::shared_ptr<UIImageView> imageView() const { return imageView_.lock(); }
  // None for type 0 and the types without a matrix.
  std::optional<HXFilterViewEditData> data() const;
  void setData(const std::optional<HXFilterViewEditData>& data);

 protected:
  void layoutSubviews() override;

 private:
  void customInit();

  uint64_t cmType_ = 0;
  std::weak_ptr<UIImageView> imageView_;
  std::shared_ptr<UIImage> defaultImage_;
};
