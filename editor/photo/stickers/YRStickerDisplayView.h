#pragma once
// The sticker display: a tab bar of titles, a thin line, and one horizontally paged grid of
// sticker cells per tab. Swiping the pages moves the selected tab and cross-fades the title
// colours; tapping a tab jumps to its page; tapping a ready sticker hands its data and still
// picture to the selection block. Sizes, colours and placeholder pictures are the
// process-wide YRConfigTool's. It gives out and takes back a cache of its tabs and stickers
// (memory only: it holds live URLs and assets). Main thread only; owned by its superview.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/stickers/HXStickerSource.h"
#include "editor/photo/stickers/YRCollectionViewDelegate.h"
#include "editor/photo/stickers/YRCollectionViewTitleModel.h"
#include "editor/photo/stickers/YRStickerContent.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UICollectionView.h"

class UIImage;

// The cache dictionary: "yr_local_title_key" (one title form per tab) and
// "yr_local_content_key" (per tab, its stickers' forms). A missing key counts as empty.
struct YRStickerDisplayCache {
  std::optional<std::vector<YRCollectionViewTitleModelCacheForm>> yr_local_title_key;
  std::optional<std::vector<std::vector<YRStickerContentCacheForm>>> yr_local_content_key;
};

class YRStickerDisplayView : public UIView,
                             public YRCollectionViewDelegate,
                             public UICollectionViewDataSource,
                             public UICollectionViewDelegate {
 public:
  using DidSelectBlock = std::function<void(const std::vector<uint8_t>& data, const std::shared_ptr<UIImage>& image)>;

  // initWithFrame: black, no sub-views until filled.
  static std::shared_ptr<YRStickerDisplayView> initWithFrame(const CGRect& frame);
  explicit YRStickerDisplayView(const CGRect& frame);

  // One title model per title and per tab one sticker per source; the first tab selected.
  void setTitles(const std::vector<std::string>& titles, const std::vector<std::vector<HXStickerSource>>& contents);
  // Restores tabs and stickers from a cache; a value that holds no YRStickerDisplayCache
  // is ignored.
  void setCacheData(const YRStickerDisplayCache& cache);
  void setCacheData(const std::any& cache);
  // The cache of the tabs and stickers; downloads under way are recorded as not loaded.
  YRStickerDisplayCache cacheData();
  void setDidSelectBlock(DidSelectBlock block) { didSelectBlock_ = std::move(block); }

  // The process-wide configuration's settings; the view keeps no copy.
  UIColor selectTitleColor() const;
  void setSelectTitleColor(std::optional<UIColor> color);
  UIColor normalTitleColor() const;
  void setNormalTitleColor(std::optional<UIColor> color);
  CGSize itemSize() const;
  void setItemSize(CGSize size);
  double itemMargin() const;
  void setItemMargin(double margin);
  std::shared_ptr<UIImage> normalImage() const;
  void setNormalImage(std::shared_ptr<UIImage> image);
  std::shared_ptr<UIImage> failureImage() const;
  void setFailureImage(std::shared_ptr<UIImage> image);

  bool stopAnimation() const { return stopAnimation_; }
  // Set only while the selection block runs: row = sticker, section = tab.
  const std::optional<NSIndexPath>& selectIndexPath() const { return selectIndexPath_; }
  const std::vector<std::shared_ptr<YRCollectionViewTitleModel>>& titles() const { return titles_; }
  const std::vector<std::vector<std::shared_ptr<YRStickerContent>>>& contents() const { return contents_; }
  std::shared_ptr<YRCollectionViewTitleModel> selectTitleMoel() const { return selectTitleMoel_; }
  std::shared_ptr<UICollectionView> collectionView() const { return collectionView_.lock(); }
  std::shared_ptr<UICollectionView> titleCollectionView() const { return titleCollectionView_.lock(); }
  std::shared_ptr<UIView> lineView() const { return lineView_.lock(); }

  // YRCollectionViewDelegate, from the pages.
  std::optional<Done> didSelectData(const std::vector<uint8_t>& data, const std::shared_ptr<UIImage>& thumbnailImage,
                                    int64_t index) override;

  // The data source and delegate of the tab bar and the pages.
  int64_t numberOfItemsInSection(UICollectionView& view, int64_t section) override;
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<Done> didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<Done> scrollViewDidScroll(UIScrollView& scrollView) override;
  std::optional<Done> scrollViewWillBeginDragging(UIScrollView& scrollView) override;
  std::optional<Done> scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
  std::optional<Done> scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
  std::optional<Done> scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) override;

 protected:
  void layoutSubviews() override;

 private:
  void filled();
  void _initSubViews();
  void _customLayoutSubviews();
  void _changeTitle(const std::shared_ptr<YRCollectionViewTitleModel>& model);
  void _changeTitleAnimotionProgress(double progress);
  int64_t selectedIndex() const;

  bool stopAnimation_ = true;
  DidSelectBlock didSelectBlock_;
  std::optional<NSIndexPath> selectIndexPath_;
  std::vector<std::shared_ptr<YRCollectionViewTitleModel>> titles_;
  std::vector<std::vector<std::shared_ptr<YRStickerContent>>> contents_;
  std::shared_ptr<YRCollectionViewTitleModel> selectTitleMoel_;
  std::weak_ptr<UICollectionView> collectionView_;
  std::weak_ptr<UICollectionView> titleCollectionView_;
  std::weak_ptr<UIView> lineView_;
  bool built_ = false;
};
