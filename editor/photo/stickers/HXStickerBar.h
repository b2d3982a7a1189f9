#pragma once
// The sticker panel that rises from the bottom of an editor: a light blur, and over it the
// sticker display with one tab per resource (the bundle's stickers, the photo library or one
// of its albums, folders and files, remote pictures, single assets). Sources are listed on
// the bar's concurrent queue "com.HXStickerBar.concurrentQueue" (asking for photo-library
// access first while nothing is decided and a library source is given); the result comes
// back on the main queue. A bar made from an earlier bar's cache shows it at once, loading
// nothing. The tapped sticker's picture goes to the delegate. Main thread only; owned by its
// superview, which also owns the display view (the bar points at it weakly).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/stickers/HXStickerSource.h"
#include "editor/photo/stickers/YRStickerDisplayView.h"
#include "platform/ui/UIView.h"

class DispatchQueue;
class HXStickerBarDelegate;
class HXStickerContent;

class HXStickerBar : public UIView {
 public:
  using Resources = std::vector<std::shared_ptr<HXStickerContent>>;
  using Stickers = std::vector<std::vector<HXStickerSource>>;
  using Completion = std::function<void(const std::vector<std::string>& titles, const Stickers& stickers)>;

  // initWithFrame:resources: starts loading.
  static std::shared_ptr<HXStickerBar> initWithFrame(const CGRect& frame, Resources resources);
  // initWithFrame:cacheResources: shows the cache at once.
  static std::shared_ptr<HXStickerBar> initWithFrame(const CGRect& frame, const YRStickerDisplayCache& cacheResources);
  // No resources: an empty display.
  static std::shared_ptr<HXStickerBar> initWithFrame(const CGRect& frame);
  explicit HXStickerBar(const CGRect& frame) : UIView(frame) {}

  std::shared_ptr<HXStickerBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXStickerBarDelegate>& delegate) { delegate_ = delegate; }
  // The display view's cache now (not the one the bar was made with); none without a display.
  std::optional<YRStickerDisplayCache> cacheResources() const;
  const Resources& resources() const { return resources_; }
  const std::vector<std::string>& allStickerTitles() const { return allStickerTitles_; }
  const Stickers& allStickers() const { return allStickers_; }
  std::shared_ptr<YRStickerDisplayView> stickerDisplayView() const { return stickerDisplayView_.lock(); }
  const std::shared_ptr<DispatchQueue>& concurrentQueue() const { return concurrentQueue_; }
  bool external() const { return external_; }
  void setExternal(bool external) { external_ = external; }
  double myHeight() const { return myHeight_; }

  // A tab with a title has a photo-library source (all images, an album, an asset).
  bool hasAlbumData() const;
  // Lists the sources and then shows them.
  void setupStickerDataAuthorization();
  // Lists every titled resource's stickers on the bar's queue; the completion runs on the
  // main queue with the titles and, per title, its stickers.
  void setupStickerData(Completion completion);
  void setupStickerDisplayView();

 protected:
  void layoutSubviews() override;

 private:
  void customInit();

  std::weak_ptr<HXStickerBarDelegate> delegate_;
  std::optional<YRStickerDisplayCache> cache_;  // what the bar was made from
  Resources resources_;
  std::vector<std::string> allStickerTitles_;
  Stickers allStickers_;
  std::weak_ptr<YRStickerDisplayView> stickerDisplayView_;
  std::shared_ptr<DispatchQueue> concurrentQueue_;
  bool external_ = false;
  double myHeight_ = 0;
};
