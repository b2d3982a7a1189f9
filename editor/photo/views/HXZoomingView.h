#pragma once
// The content the clipping view zooms and turns: the picture (a filtered image view) with
// the splash canvas, the draw canvas and the sticker layer over it, all at the view's bounds. It is the last
// link of the editing protocol: its layers are attached there, so protocol calls on the
// outer views act on them. It hands out and restores the layers' edit state and renders the
// edit layers of a region into one picture. Main thread only; the layers belong to the view
// tree, the properties point at them weakly.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/filters/HXDataFilterImageView.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "platform/ui/UIView.h"

class UIImage;

// The edit state; each entry only when its layer had something to say.
struct HXZoomingViewData {
  std::optional<HXDrawViewData> HXZoomingViewData_draw;
  std::optional<HXStickerViewData> HXZoomingViewData_sticker;
  std::optional<HXDrawViewData> HXZoomingViewData_splash;
  std::optional<HXDataFilterImageViewData> HXZoomingViewData_filter;
};

class HXZoomingView : public UIView {
 public:
  static std::shared_ptr<HXZoomingView> initWithFrame(const CGRect& frame);
  ~HXZoomingView() override;

  std::shared_ptr<UIImage> image() const { return image_; }
  void setImage(const std::shared_ptr<UIImage>& image) { setImage(image, {}); }
  // Picks the picture's rendering context (large pictures tiled) and hands it on.
  void setImage(const std::shared_ptr<UIImage>& image, const std::vector<double>& durations);
  std::shared_ptr<HXDataFilterImageView> imageView() const { return imageView_.lock(); }
  std::shared_ptr<HXDrawView> drawView() const { return drawView_.lock(); }
  std::shared_ptr<HXDrawView> splashView() const { return splashView_.lock(); }
  std::shared_ptr<HXStickerView> stickerView() const { return stickerView_.lock(); }
  // Whether a moved sticker goes back to the centre; handed on to the sticker layer.
  const HXStickerView::MoveCenter& moveCenter() const { return moveCenter_; }
  void setMoveCenter(HXStickerView::MoveCenter moveCenter);

  // The non-empty edit layers inside `rect`, merged bottom to top and turned by `radians`;
  // null when every layer is empty.
  std::shared_ptr<UIImage> editOtherImagesInRect(const CGRect& rect, double radians);
  // None when no layer has anything.
  std::optional<HXZoomingViewData> photoEditData() const;
  void setPhotoEditData(const std::optional<HXZoomingViewData>& data);

  void layoutSubviews() override;

  explicit HXZoomingView(const CGRect& frame) : UIView(frame) {}

 private:
  void setUp();

  std::shared_ptr<UIImage> image_;
  std::weak_ptr<HXDataFilterImageView> imageView_;
  std::weak_ptr<HXDrawView> drawView_, splashView_;
  std::weak_ptr<HXStickerView> stickerView_;
  HXStickerView::MoveCenter moveCenter_;
};
