#pragma once
// The media editors' sticker tool: the sticker bar (made on first use, 370 points high above
// the bottom inset, from the kept cache when there is one, else from the editor's tabs or
// the default two) slides up from the bottom of the editor's view and down again in 0.25 s;
// on closing it keeps the bar's cache, so the next bar shows the same tabs and states without
// loading. A picture chosen in the bar becomes a sticker on the editing surface. Each editor
// owns one and hands the bar's delegate call here. Main thread only; the bar belongs to the
// editor's view while it shows.
#include <functional>
#include <memory>
#include <optional>

#include "editor/photo/stickers/HXStickerBar.h"

class HXStickerBarDelegate;
class UIImage;

class HXStickerBarPresenter : public std::enable_shared_from_this<HXStickerBarPresenter> {
 public:
  static constexpr double kBarHeight = 370;

  // The editor the bar opens over.
  struct Editor {
    std::shared_ptr<UIView> view;                     // the bar slides over its bottom
    std::shared_ptr<HXStickerBarDelegate> delegate;   // the bar's delegate
    double bottomInset = 0;                           // the navigation controller's bottom safe area
    // The caller's tabs, read only when a bar is made; none: the default two.
    std::function<std::optional<HXStickerBar::Resources>()> resources;
  };

  // "默认" with the bundle's stickers and "相册" with the whole photo library.
  static HXStickerBar::Resources defaultResources();

  // The bar while it is open (edit_sticker_toolBar).
  const std::shared_ptr<HXStickerBar>& bar() const { return bar_; }
  // What the last closed bar held (stickerBarCacheResource).
  const std::optional<YRStickerDisplayCache>& cacheResource() const { return cacheResource_; }

  // changeStickerMenu:animated: shows the bar, or hides it (only while it is in a view),
  // keeps its cache and drops it.
  void change(const Editor& editor, bool show, bool animated);
  // hx_stickerBar:didSelectImage: a picture becomes a new sticker on `surface`; none adds nothing.
  static void place(UIView* surface, const std::shared_ptr<UIImage>& image);

 private:
  std::shared_ptr<HXStickerBar> makeBar(const Editor& editor) const;

  std::shared_ptr<HXStickerBar> bar_;
  std::optional<YRStickerDisplayCache> cacheResource_;
};
