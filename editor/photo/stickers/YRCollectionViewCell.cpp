/*
 * Shows one page of stickers in an inner grid and handles taps and long presses on it. setCellData
 * fills the grid from a content list; a tap on a ready sticker fetches its bytes and picture for
 * the delegate; a long press masks the sticker under the finger and shows it enlarged above the
 * page. The preview is a single record shared by all pages, so a page that is destroyed or ends a
 * press takes down whatever panel is up. Callbacks hold the page weakly, since it may be gone when
 * they run.
 */
#include "editor/photo/stickers/YRCollectionViewCell.h"

#include <cmath>

#include "editor/photo/bars/HXEditCollectionView.h"
#include "editor/photo/bars/NSObjectHXTipsGuideView.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/filters/HXMEGifView.h"
#include "editor/photo/stickers/YRCollectionViewDelegate.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "editor/photo/stickers/YRImageCollectionViewCell.h"
#include "editor/photo/stickers/YRStickerContent.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

namespace {
// The one preview panel of the process, its picture view and the sticker it previews. The
// window the panel is put in owns it, so it goes with the window, not among the statics.
struct Preview {
  std::weak_ptr<UIView> panel;
  std::weak_ptr<HXMEGifView> imageView;
  std::shared_ptr<YRStickerContent> content;
};
Preview& preview() {
  static Preview shared;
  return shared;
}

// Hiding leaves the panel in its window for the next sticker, while _removeDisplayView takes it
// out and forgets it.
void hidePanel() {
  if (auto panel = preview().panel.lock()) panel->setHidden(true);
}

// Nearest whole point, halves away from zero, in single precision.
double roundPoint(double v) { return double(std::roundf(float(v))); }

double margin() { return YRConfigTool::shareInstance()->itemMargin(); }
}  // namespace

std::shared_ptr<YRCollectionViewCell> YRCollectionViewCell::initWithFrame(const CGRect& frame) {
  auto cell = std::make_shared<YRCollectionViewCell>(frame);
  // Done after construction because the setup needs shared and weak pointers to the cell, which
  // don't exist inside a constructor.
  cell->_initSubView();
  return cell;
}

YRCollectionViewCell::~YRCollectionViewCell() {
  if (collectionView_) collectionView_->removeFromSuperview();
  // Covers a press still in progress when the page goes, which would otherwise leave its panel in
  // the window.
  _removeDisplayView();
}

void YRCollectionViewCell::_initSubView() {
  auto content = contentView();
  content->setBackgroundColor(UIColor::clearColor());
  auto grid = HXEditCollectionView::initWithFrame(content->bounds());
  grid->setItemSize(YRConfigTool::shareInstance()->itemSize());
  grid->setDelegate(selfAs<YRCollectionViewCell>());
  grid->setBackgroundColor(UIColor::clearColor());
  grid->registerClass([] { return YRImageCollectionViewCell::initWithFrame(CGRectZero); },
                      YRImageCollectionViewCell::identifier());
  // The cell owns the grid and the grid keeps these callbacks, so a strong capture would form a
  // cycle.
  std::weak_ptr<YRCollectionViewCell> weak = weakAs<YRCollectionViewCell>();
  grid->callbackCellIdentifier(
      [](const NSIndexPath&) { return YRImageCollectionViewCell::identifier(); },
      [](const NSIndexPath&, const HXEditCollectionView::Item& item, const std::shared_ptr<UICollectionViewCell>& cell) {
        if (auto sticker = std::dynamic_pointer_cast<YRImageCollectionViewCell>(cell)) sticker->setCellData(item);
      },
      [weak](const NSIndexPath& path, const HXEditCollectionView::Item&) {
        if (auto self = weak.lock()) self->didTap(path);
      });
  content->addSubview(grid);
  collectionView_ = grid;

  auto press = UIGestureRecognizer::initWithTarget<UILongPressGestureRecognizer>(
      selfAs<YRCollectionViewCell>(), [weak](UIGestureRecognizer& gesture) {
        if (auto self = weak.lock()) self->_longpress(gesture);
      });
  addGestureRecognizer(press);
  setBackgroundColor(UIColor::blackColor());
}

void YRCollectionViewCell::layoutSubviews() {
  YRBaseCollectionViewCell::layoutSubviews();
  if (!collectionView_) return;
  collectionView_->setFrame(contentView()->bounds());
  // The insets and spacings derive from the grid's width, so they must be asked for again after a
  // resize.
  collectionView_->invalidateLayout();
}

void YRCollectionViewCell::setCellData(std::shared_ptr<NSObject> data) {
  YRBaseCollectionViewCell::setCellData(data);
  if (!collectionView_) return;
  layoutIfNeeded();  // the grid at the page's size, so its first sticker is there for the tip
  // Emptied first, so data that isn't a content list leaves a blank page and not the previous
  // stickers.
  collectionView_->setDataSources({});
  // The whole list becomes one section, which lets the rest of the class identify a sticker by its
  // row alone.
  if (auto list = std::dynamic_pointer_cast<YRStickerContentList>(data))
    collectionView_->setDataSources({std::vector<HXEditCollectionView::Item>(list->contents.begin(), list->contents.end())});
  std::weak_ptr<YRCollectionViewCell> weak = weakAs<YRCollectionViewCell>();
  collectionView_->performBatchUpdates([weak] {
    if (auto self = weak.lock()) self->collectionView_->reloadData();
  }, [weak](bool) {
    auto self = weak.lock();
    if (!self) return;
    // Looked up after the reload, when the cells exist; an empty page gives null and shows no tip.
    auto first = self->collectionView_->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!first || !window) return;
    // The tip is laid over the window, so the sticker's area is needed in window coordinates.
    const CGRect area = first->convertRect(first->bounds(), window.get());
    hx_showInView("YRCollectionViewCell", window, std::vector<CGRect>{area},
                  std::vector<std::string>{HXME_localizedStringForKey("_HXME_UserGuide_StickerView_DisplayView_LongPress")});
  });
}

void YRCollectionViewCell::prepareForReuse() {
  YRBaseCollectionViewCell::prepareForReuse();
  if (!collectionView_) return;
  collectionView_->setDataSources({});
  collectionView_->reloadData();
}

// Spreads the leftover width evenly around and between the stickers of a row. With a width of 320,
// stickers of 70 and a margin of 10, n is floor(320 / 80) = 4 and the gap is (320 - 280) / 5 = 8.
// The margin therefore decides how many fit, and the gap itself may come out smaller. Before there
// is a grid the width counts as 0.
double YRCollectionViewCell::gap() const {
  const double W = collectionView_ ? collectionView_->bounds().size.width : 0;
  const double w = YRConfigTool::shareInstance()->itemSize().width;
  const double n = std::floor(W / (w + margin()));
  return (W - w * n) / (n + 1);
}

std::optional<UIEdgeInsets> YRCollectionViewCell::insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&,
                                                                         int64_t) {
  const double g = gap();
  return UIEdgeInsetsMake(g, g, g, g);
}

std::optional<double> YRCollectionViewCell::minimumLineSpacingForSectionAtIndex(UICollectionView&,
                                                                                UICollectionViewLayout&, int64_t) {
  return gap();
}

std::optional<double> YRCollectionViewCell::minimumInteritemSpacingForSectionAtIndex(UICollectionView&,
                                                                                     UICollectionViewLayout&, int64_t) {
  return gap();
}

void YRCollectionViewCell::didTap(const NSIndexPath& path) {
  auto cell = std::dynamic_pointer_cast<YRImageCollectionViewCell>(collectionView_->cellForItemAtIndexPath(path));
  auto content = cell ? cell->content() : nullptr;
  if (!content) return;
  auto d = delegate();
  // A tap on a sticker that is neither ready nor a failed URL download does nothing.
  if (content->state() == YRStickerContentStateReady && d) {
    std::weak_ptr<YRCollectionViewCell> weak = weakAs<YRCollectionViewCell>();
    // Copied, since the path is a reference that may not outlive this call.
    const int64_t row = path.row;
    content->yr_getImageAndData([weak, row](const std::vector<uint8_t>& data, std::shared_ptr<UIImage> image) {
      auto self = weak.lock();
      // The delegate is asked for again, as it may have changed or gone by the time the data
      // arrives.
      if (auto d = self ? self->delegate() : nullptr) d->didSelectData(data, image, row);
    });
  } else if (content->state() == YRStickerContentStateFailed && content->type() == YRStickerContentType::URL) {
    cell->resetForDownloadFail();
  }
}

void YRCollectionViewCell::_longpress(UIGestureRecognizer& gesture) {
  auto self = selfAs<YRCollectionViewCell>();
  CGPoint point = convertPoint(gesture.locationInView(this), collectionView_.get());
  const CGPoint offset = collectionView_->contentOffset();
  point = CGPointMake(point.x + offset.x, point.y + offset.y);
  const auto path = collectionView_->indexPathForItemAtPoint(point);
  auto cellAt = [this](const std::optional<NSIndexPath>& p) -> std::shared_ptr<YRImageCollectionViewCell> {
    if (!p) return nullptr;
    return std::dynamic_pointer_cast<YRImageCollectionViewCell>(collectionView_->cellForItemAtIndexPath(*p));
  };
  // Makes p the held sticker, masks its cell and previews it; with no path or no visible cell the
  // panel is hidden instead.
  auto hold = [&](const std::optional<NSIndexPath>& p) {
    longPressIndexPath_ = p;
    auto cell = cellAt(p);
    if (cell) cell->showMaskLayer(true);
    _showDisplayView(cell);
  };
  // Lifts the mask and forgets the held sticker; a cell that is no longer available is simply
  // skipped.
  auto release = [&] {
    if (auto cell = cellAt(longPressIndexPath_)) cell->showMaskLayer(false);
    longPressIndexPath_.reset();
  };
  const auto state = int64_t(gesture.state());
  if (gesture.state() == UIGestureRecognizerState::Began) {
    hold(path);
  } else if (gesture.state() == UIGestureRecognizerState::Changed) {
    // Moves within the same sticker fall through, so the mask and panel aren't redone for each
    // small movement.
    if (path && (!longPressIndexPath_ || path->row != longPressIndexPath_->row)) {
      // Release has to come first, because hold overwrites the path that tells which cell to
      // unmask.
      release();
      hold(path);
    } else if (!path && longPressIndexPath_) {
      // The finger has slid off the stickers, so the panel goes until it reaches one again.
      _removeDisplayView();
      release();
    } else if (!path) {
      hold(std::nullopt);
    }
  } else if (state >= 0 && state <= 5) {
    // The remaining states, possible, ended, cancelled and failed, all close the preview, so an
    // interrupted press leaves no mask or panel behind.
    _removeDisplayView();
    release();
  }
}

void YRCollectionViewCell::_showDisplayView(const std::shared_ptr<YRImageCollectionViewCell>& cell) {
  if (!cell) return hidePanel();
  auto& shown = preview();
  // Recorded before the checks below, so a picture still on its way for the former sticker no
  // longer matches and is ignored.
  shown.content = cell->content();
  if (!shown.content || shown.content->state() == YRStickerContentStateFailed) return hidePanel();
  auto window = UIApplication::sharedApplication()->keyWindow();
  auto image = cell->image();
  // Without a picture yet there is no size to scale by: no panel.
  const CGSize imageSize = image ? image->size() : CGSizeZero;
  if (!window || !(imageSize.width > 0) || !(imageSize.height > 0)) return hidePanel();

  const double m = margin();
  // The negative inset grows the cell by half a margin on each side: a 70 point cell with margin
  // 10 becomes 80.
  const CGRect R = CGRectInset(cell->convertRect(cell->bounds(), window.get()), -m / 2, -m / 2);
  auto panel = shown.panel.lock();
  auto imageView = shown.imageView.lock();
  // The weak pointers are empty at first and again once the panel has been destroyed; then both
  // views are made anew, hidden until a picture is set.
  if (!panel || !imageView) {
    panel = std::make_shared<UIView>(CGRectZero);
    panel->setBackgroundColor(UIColor::whiteColor());
    panel->setHidden(true);
    imageView = std::make_shared<HXMEGifView>(CGRectZero);
    panel->addSubview(imageView);
    shown.panel = panel;
    shown.imageView = imageView;
  }
  // Repeated on each show, since the key window may differ from the one that held the panel
  // before.
  window->addSubview(panel);
  window->bringSubviewToFront(panel);

  const double iw = imageSize.width, ih = imageSize.height;
  // The box is twice the grown cell less a border of 8 on each side: 2 * 80 - 16 = 144.
  const double boxW = 2 * R.size.width - 16, boxH = 2 * R.size.height - 16;
  // The picture's shorter side fills the box and the longer one may exceed it: 200 by 100 in a box
  // of 144 gives s = 1.44 and a size of 288 by 144.
  const double s = iw > ih ? boxH / ih : boxW / iw;
  double pw = roundPoint(iw * s), ph = roundPoint(ih * s);
  const CGSize win = window->bounds().size;
  const double top = CGRectGetMinY(R);
  // Just one of the two limits is applied, width before height; both scale the two sides alike to
  // keep the proportions.
  if (pw > win.width - 16) {
    const double f = (win.width - 16) / pw;
    pw = roundPoint(pw * f);
    ph = roundPoint(ph * f);
  } else if (ph > top - 16 - 2 * m && top - 32 - 2 * m > 0) {
    // With no room above the panel goes below at its size (a negative factor would turn it
    // inside out).
    const double f = (top - 32 - 2 * m) / ph;
    pw = roundPoint(pw * f);
    ph = roundPoint(ph * f);
  }
  const double width = pw + 16, height = ph + 16;
  // Centred over the sticker, then pushed left if it would cross the window's right edge.
  double x = CGRectGetMidX(R) - width / 2;
  double y = top - m - height;
  if (x + width > win.width) x -= x + width - win.width;
  // No room above, so it goes below the sticker; if it would run off the bottom there, it returns
  // to the place above.
  if (y < 0) {
    y = CGRectGetMaxY(R) + m;
    if (y + height > win.height) y = top - m - height;
  }
  // Checked after the push to the left, so the left edge has the last word.
  if (x < 0) x = 0;
  panel->setFrame(CGRectMake(x, y, width, height));
  panel->layer()->setCornerRadius(0.05 * std::min(width, height));
  imageView->setFrame(CGRectMake(8, 8, pw, ph));

  auto content = shown.content;
  content->yr_getImage([content](std::shared_ptr<UIImage> image, bool) {
    auto& now = preview();
    auto panel = now.panel.lock();
    auto imageView = now.imageView.lock();
    // The picture may come after the finger has moved on or the press has ended; the content check
    // drops such an answer, so a removed panel doesn't come back.
    if (!image || now.content != content || !panel || !imageView) return;
    imageView->setImage(image);
    panel->setHidden(false);
  });
}

void YRCollectionViewCell::_removeDisplayView() {
  auto& shown = preview();
  auto panel = shown.panel.lock();
  if (!panel) return;
  if (auto imageView = shown.imageView.lock()) imageView->removeFromSuperview();
  panel->removeFromSuperview();
  // Clearing the record also releases the sticker's content and makes pending picture callbacks
  // fail their check.
  shown = Preview{};
}

std::shared_ptr<UIView> YRCollectionViewCell::TEST_displayView() { return preview().panel.lock(); }
std::shared_ptr<UIView> YRCollectionViewCell::TEST_displayImageView() { return preview().imageView.lock(); }
