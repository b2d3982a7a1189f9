/*
 * Slides a sticker bar in and out over an editor and turns a chosen picture into a sticker.
 * Opening reuses bar_ or has makeBar build one; closing runs a slide and then a drop step that
 * moves the bar's cache into cacheResource_, which the next makeBar prefers over other tabs. place
 * keeps no state and works without a bar.
 */
#include "editor/photo/controller/HXStickerBarPresenter.h"

#include "editor/photo/stickers/HXStickerContent.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/ui/UIViewAnimation.h"

namespace {
constexpr double kStickerBarSlide = 0.25;
}  // namespace

HXStickerBar::Resources HXStickerBarPresenter::defaultResources() {
  return {HXStickerContent::stickerContentWithTitle("默认", {std::string("HXStickerContentDefaultSticker")}),
          HXStickerContent::stickerContentWithTitle("相册", {std::string("HXStickerContentAllAlbum")})};
}

std::shared_ptr<HXStickerBar> HXStickerBarPresenter::makeBar(const Editor& editor) const {
  const CGRect bounds = editor.view->bounds();
  // The bar starts just below the visible area: over a view 800 high with an inset of 34 it is 404
  // high at y 800, and opening moves it to y 396.
  const CGRect frame = CGRectMake(0, bounds.size.height, bounds.size.width, kBarHeight + editor.bottomInset);
  std::shared_ptr<HXStickerBar> bar;
  if (cacheResource_) {
    bar = HXStickerBar::initWithFrame(frame, *cacheResource_);
  } else {
    auto resources = editor.resources ? editor.resources() : std::nullopt;
    bar = HXStickerBar::initWithFrame(frame, resources ? std::move(*resources) : defaultResources());
  }
  bar->setDelegate(editor.delegate);
  return bar;
}

void HXStickerBarPresenter::change(const Editor& editor, bool show, bool animated) {
  if (!editor.view) return;
  const double height = editor.view->bounds().size.height;
  if (show) {
    if (!bar_) bar_ = makeBar(editor);
    auto bar = bar_;
    editor.view->addSubview(bar);
    auto slide = [bar, height] {
      CGRect f = bar->frame();
      f.origin.y = height - f.size.height;
      bar->setFrame(f);
    };
    if (animated) UIView::animateWithDuration(kStickerBarSlide, slide);
    else slide();
    return;
  }
  auto bar = bar_;
  if (!bar || !bar->superview()) return;
  auto slide = [bar, height] {
    CGRect f = bar->frame();
    f.origin.y = height;
    bar->setFrame(f);
  };
  std::weak_ptr<HXStickerBarPresenter> weak = weak_from_this();
  auto drop = [weak, bar](bool) {
    // The presenter may be gone when the slide ends. The bar must still leave its view, so just
    // the cache and bar_ depend on self.
    auto self = weak.lock();
    if (self) self->cacheResource_ = bar->cacheResources();
    bar->removeFromSuperview();
    // Closing twice during one slide runs this step twice; the comparison keeps the second run
    // from clearing a bar made in between.
    if (self && self->bar_ == bar) self->bar_.reset();
  };
  if (animated) {
    UIView::animateWithDuration(kStickerBarSlide, slide, drop);
  } else {
    slide();
    drop(true);
  }
}

void HXStickerBarPresenter::place(UIView* surface, const std::shared_ptr<UIImage>& image) {
  if (!surface || !image) return;
  auto item = std::make_shared<HXStickerItem>();
  item->setImage(image);
  createSticker(*surface, item);
}
