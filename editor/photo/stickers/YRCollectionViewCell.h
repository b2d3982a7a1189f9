#pragma once
// One page of the sticker display: a vertical grid of sticker cells spaced evenly for the
// configured item size and margin. A tap on a ready sticker reports its data and picture to
// the delegate, a tap on a failed remote one downloads it again; a long press shows a
// preview panel over the key window that follows the finger from sticker to sticker (one
// panel for the whole process). Main thread only; owned by the pages view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/bars/HXEditCollectionViewDelegate.h"
#include "editor/photo/stickers/YRBaseCollectionViewCell.h"
#include "platform/ui/NSIndexPath.h"

class HXEditCollectionView;
class UIGestureRecognizer;
class UILongPressGestureRecognizer;
class YRCollectionViewDelegate;
class YRImageCollectionViewCell;
class YRStickerContent;

// A page's stickers as cell data.
class YRStickerContentList : public NSObject {
 public:
  explicit YRStickerContentList(std::vector<std::shared_ptr<YRStickerContent>> contents)
      : contents(std::move(contents)) {}
  const std::vector<std::shared_ptr<YRStickerContent>> contents;
};

class YRCollectionViewCell : public YRBaseCollectionViewCell, public HXEditCollectionViewDelegate {
 public:
  static std::string identifier() { return "YRCollectionViewCell"; }
  static std::shared_ptr<YRCollectionViewCell> initWithFrame(const CGRect& frame);
  explicit YRCollectionViewCell(const CGRect& frame) : YRBaseCollectionViewCell(frame) {}
  ~YRCollectionViewCell() override;

  // A YRStickerContentList: the grid shows its stickers; anything else empties it.
  void setCellData(std::shared_ptr<NSObject> data) override;
  void prepareForReuse() override;

  std::shared_ptr<YRCollectionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<YRCollectionViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<HXEditCollectionView> collectionView() const { return collectionView_; }
  const std::optional<NSIndexPath>& longPressIndexPath() const { return longPressIndexPath_; }

  // The grid's spacing: n = floor(W / (w + m)) columns, gap (W − w n) / (n + 1) around and
  // between the items.
  std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView& view, UICollectionViewLayout&,
                                                     int64_t section) override;
  std::optional<double> minimumLineSpacingForSectionAtIndex(UICollectionView& view, UICollectionViewLayout&,
                                                            int64_t section) override;
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(UICollectionView& view, UICollectionViewLayout&,
                                                                 int64_t section) override;

  void _longpress(UIGestureRecognizer& gesture);
  // Shows the preview of the cell's sticker (placed about it), or hides the panel for none.
  static void _showDisplayView(const std::shared_ptr<YRImageCollectionViewCell>& cell);
  // Throws the panel away; the next preview makes a new one.
  static void _removeDisplayView();
  // The process-wide preview panel (null while none is made) and its picture view.
  static std::shared_ptr<UIView> TEST_displayView();
  static std::shared_ptr<UIView> TEST_displayImageView();

 protected:
  void layoutSubviews() override;

 private:
  void _initSubView();
  void didTap(const NSIndexPath& path);
  double gap() const;

  std::weak_ptr<YRCollectionViewDelegate> delegate_;
  std::shared_ptr<HXEditCollectionView> collectionView_;
  std::optional<NSIndexPath> longPressIndexPath_;
};
