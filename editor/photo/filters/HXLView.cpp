/*
 * Connects a picture, its tile grid and the tiled layer. A new picture or tile size detaches the
 * layer's delegate and starts a slicing pass; the completion sizes the view and attaches the
 * context again.
 */
#include "editor/photo/filters/HXLView.h"

#include <algorithm>

#include "editor/photo/filters/HXLTiledLayer.h"
#include "editor/photo/filters/HXLViewContext.h"

HXLView::HXLView() : UIView(std::make_shared<HXLTiledLayer>()), context_(std::make_shared<HXLViewContext>()) {}

HXLView::HXLView(const CGRect& frame) : HXLView() { setFrame(frame); }

std::shared_ptr<HXLView> HXLView::initWithImage(const std::shared_ptr<UIImage>& image) {
  auto view = std::make_shared<HXLView>();
  view->setImage(image);
  return view;
}

// The cast holds because the constructor passes an HXLTiledLayer to UIView.
HXLTiledLayer& HXLView::tiledLayer() const { return static_cast<HXLTiledLayer&>(*layer()); }

void HXLView::setImage(std::shared_ptr<UIImage> image) {
  image_ = std::move(image);
  configurationImage();
}

CGSize HXLView::tileSize() const { return context_ ? context_->tileSize() : CGSizeZero; }

void HXLView::setTileSize(CGSize size) {
  if (context_) context_->setTileSize(size);
  configurationImage();
}

void HXLView::configurationImage() {
  if (!image_ || !context_) return;
  // Without a delegate the layer can't draw old tiles against a new tile size.
  tiledLayer().setDelegate({});
  std::weak_ptr<HXLView> weak = selfAs<HXLView>();
  context_->configurationcontextWithImage(image_, [weak] {
    auto self = weak.lock();
    if (!self || !self->context_) return;
    auto& layer = self->tiledLayer();
    layer.setContentsScale(1);
    layer.setTileSize(self->context_->tileSize());
    // Read before setBounds, which changes the frame.
    const CGSize frame = self->frame().size;
    const CGRect imageBounds = self->context_->imageBounds();
    self->setBounds(imageBounds);
    // A 512 x 256 picture in a 256 x 256 frame gives min(0.5, 1, 1) = 0.5.
    double s = 1;
    if (imageBounds.size.width > 0 && imageBounds.size.height > 0)
      s = std::min({frame.width / imageBounds.size.width, frame.height / imageBounds.size.height, 1.0});
    self->setTransform(CGAffineTransformMakeScale(s, s));
    layer.setDelegate(self->context_);
    layer.setNeedsDisplay();
  });
}
