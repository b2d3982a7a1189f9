#pragma once
// Shows one picture through a tiled layer: the picture is cut once, off the main thread,
// into a grid of tiles (HXLViewContext), and the layer draws each tile from it. Until a
// new grid arrives the layer draws nothing. Main thread only.
#include <memory>

#include "platform/ui/UIView.h"

class HXLViewContext;
class HXLTiledLayer;
class UIImage;

class HXLView : public UIView {
 public:
  HXLView();
  explicit HXLView(const CGRect& frame);
  static std::shared_ptr<HXLView> initWithImage(const std::shared_ptr<UIImage>& image);

  std::shared_ptr<UIImage> image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  std::shared_ptr<HXLViewContext> context() const { return context_; }
  void setContext(std::shared_ptr<HXLViewContext> context) { context_ = std::move(context); }
  CGSize tileSize() const;
  void setTileSize(CGSize size);

  // Starts a slicing pass of the picture; once its grid is installed the view's bounds are
  // the picture's pixels, scaled down (never up) to fit the frame it had.
  void configurationImage();

 private:
  HXLTiledLayer& tiledLayer() const;

  std::shared_ptr<UIImage> image_;
  std::shared_ptr<HXLViewContext> context_;
};
