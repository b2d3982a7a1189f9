// The photo grid's tool bar, Done state, layout, appearance and album pop-up.
#include <cmath>

#include "platform/core/nview/VNIconFont.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/NSStringQmExtension.h"
#include "plugins/media/picker/UIColorVNQMRGB.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"
#include "plugins/media/picker/UXQMPhotoTitleView.h"
#include "plugins/media/picker/VNQMAlbumCell.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMCollectionView.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"

namespace {
// Shared by registerClass and the dequeue in cellForRowAtIndexPath; the two must use the same
// identifier for a registered cell to be found.
constexpr const char* kAlbumCell = "QMAlbumCell";
// layoutDoneButton subtracts 17, half of this height, to centre the disabled button, so a change
// here needs the matching change there.
constexpr double kToolbarDoneHeight = 34;

// Measures inside a 10000 by 10000 box, so that a label's text stays on one line and the result is
// its unwrapped width.
double toolbarTextWidth(const std::string& text, double fontSize) {
  return qm_calculateSizeWithAttributes(text, UIFont::systemFontOfSize(fontSize), CGSizeMake(1e4, 1e4)).width;
}

// Turns interaction on first because labels ignore touches by default. Each call adds another
// recognizer, so call it once per view. The view keeps the action alive, so an action that needs
// the controller must hold it weakly.
void onTap(const std::shared_ptr<UIView>& view, std::function<void()> action) {
  view->setUserInteractionEnabled(true);
  view->addGestureRecognizer(
      UITapGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [action](UIGestureRecognizer&) { action(); }));
}
}  // namespace

// ---- tool bar ----

std::shared_ptr<UIButton> VNQMPhotoPickerController::customButton(const CGRect& frame) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(frame);
  return button;
}

// Builds the bar afresh, dropping the previous one, so it can be called again when settings or
// access change. Without select buttons it returns before touching any field. The parts start with
// empty frames; viewDidLayoutSubviews places them once the bar and the text widths are known.
void VNQMPhotoPickerController::configBottomToolBar() {
  auto nav = picker();
  if (!nav || !nav->showSelectBtn()) return;
  if (bottomToolBar_) {
    bottomToolBar_->removeFromSuperview();
    bottomToolBar_.reset();
  }
  bottomToolBar_ = std::make_shared<UIView>(CGRectZero);
  // The controller owns the buttons and the buttons own these closures. A strong capture would
  // form a cycle and keep the controller alive.
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  if (isLimited()) configLimitNotice(*bottomToolBar_);

  previewButton_ = customButton(CGRectZero);
  previewButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  previewButton_->setTitle(nav->previewBtnTitleStr(), UIControlStateNormal);
  previewButton_->setTitle(nav->previewBtnTitleStr(), UIControlStateDisabled);
  previewButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  previewButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->previewButtonClick();
  }, UIControlEventTouchUpInside);

  // Cleared first so that a rebuild with full images disallowed leaves null here, which the layout
  // and appearance code tests for, rather than a button from the old bar.
  originalPhotoButton_.reset();
  if (nav->allowPickingOriginalPhoto()) {
    originalPhotoButton_ = customButton(CGRectZero);
    originalPhotoButton_->setImage(imageNamedFromMyBundle("new_origin_unselected"), UIControlStateNormal);
    originalPhotoButton_->setImage(imageNamedFromMyBundle("new_origin_selected"), UIControlStateSelected);
    originalPhotoButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    originalPhotoButton_->setTitle(nav->fullImageBtnTitleStr(), UIControlStateNormal);
    originalPhotoButton_->setTitle(nav->fullImageBtnTitleStr(), UIControlStateSelected);
    originalPhotoButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    originalPhotoButton_->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
    originalPhotoButton_->imageView()->setClipsToBounds(true);
    originalPhotoButton_->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
    // The choice lives in isSelectOriginalPhoto_, which the tap handler updates, so a rebuilt bar
    // shows what the user had picked.
    originalPhotoButton_->setSelected(isSelectOriginalPhoto_);
    originalPhotoButton_->addTarget(nullptr, [weak](UIControl& sender) {
      auto self = weak.lock();
      // A page that takes originals only leaves the choice fixed.
      if (!self || VNQMImageManager::manager()->originImageOnly()) return;
      auto& button = static_cast<UIButton&>(sender);
      button.setSelected(!button.isSelected());
      self->isSelectOriginalPhoto_ = button.isSelected();
    }, UIControlEventTouchUpInside);
  }

  doneButton_ = customButton(CGRectZero);
  doneButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
  doneButton_->setBackgroundColor(qm_rgb(40, 40, 40));
  doneButton_->layer()->setCornerRadius(5);
  const std::string title = doneButtonTitle_.empty() ? nav->doneBtnTitleStr() : doneButtonTitle_;
  doneButton_->setTitle(title, UIControlStateNormal);
  // This is the one place that sets the title for the disabled state. layoutDoneButton rewrites
  // just the normal-state title, so the count it adds does not reach this one.
  doneButton_->setTitle(title, UIControlStateDisabled);
  doneButton_->setTitleColor(nav->oKButtonTitleColorNormal(), UIControlStateNormal);
  doneButton_->setTitleColor(nav->oKButtonTitleColorDisabled(), UIControlStateDisabled);
  // With alwaysEnableDoneBtn the button works on an empty selection too, and layoutDoneButton then
  // shows a count of 0. refreshBottomToolBarStatus repeats this condition, so keep the two in
  // step.
  doneButton_->setEnabled(!nav->selectedModels().empty() || nav->alwaysEnableDoneBtn());
  doneButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->doneButtonClick();
  }, UIControlEventTouchUpInside);

  divideLine_ = std::make_shared<UIView>(CGRectZero);
  for (const auto& part : {divideLine_, std::static_pointer_cast<UIView>(previewButton_), std::static_pointer_cast<UIView>(doneButton_)})
    bottomToolBar_->addSubview(part);
  if (originalPhotoButton_) bottomToolBar_->addSubview(originalPhotoButton_);
  // In crop mode the bar and its buttons are still created but not added to the view, so methods
  // that use these fields work the same in both modes.
  bottomToolBar_->setHidden(isCropMode());
  if (!isCropMode()) view()->addSubview(bottomToolBar_);
  // The page's configuration block runs before applyAppearance, so the grid background and button
  // colours set there override what the block chose for them. The call does nothing while the grid
  // does not exist.
  callPageBlock(false);
  applyAppearance();
}

// Fills the top 70 points of the bar, the extra height toolBarHeight adds under limited access.
// The positions are fixed: the icon spans 25 to 45, the text 5 to 65 and the arrow 15 to 55, all
// centred on 35. A change to the 70 must be matched here and in the preview button's offset.
void VNQMPhotoPickerController::configLimitNotice(UIView& bar) {
  auto nav = picker();
  // The bar still has an empty frame at this point, so the screen gives the width. On a 390-point
  // screen the text runs from 40 to 310 and the arrow from 340 to 380.
  const double screenWidth = UIScreen::mainScreen().bounds().size.width;
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  // One action serves both the text and the arrow. It holds the controller weakly because the
  // views that store it belong to the controller's own bar.
  auto settings = [weak] {
    if (auto self = weak.lock()) self->goSystemSetting();
  };
  auto warning = UIImageView::initWithImage(UIImage::imageNamed("QueloraApi.bundle/limit_warning"));
  warning->setFrame(CGRectMake(10, 25, 20, 20));
  bar.addSubview(warning);
  auto tips = std::make_shared<UILabel>(CGRectMake(CGRectGetMaxX(warning->frame()) + 10, 5, screenWidth - 120, 60));
  tips->setText(vnqm_localizedStringForKey("Limit tips"));
  tips->setNumberOfLines(0);
  tips->setTextColor(qm_rgb(133, 133, 133));
  tips->setFont(UIFont::systemFontOfSize(14));
  onTap(tips, settings);
  bar.addSubview(tips);
  auto forward = customButton(CGRectMake(screenWidth - 50, 15, 40, 40));
  forward->setTitle(std::string(kVNIconTextCodeForward), UIControlStateNormal);
  // The title is a glyph code of the icon font, so it needs this font to appear as an arrow.
  forward->titleLabel()->setFont(VNIconFont::sharedInstance().fontOfSize(20));
  forward->setTitleColor(qm_rgb(133, 133, 133), UIControlStateNormal);
  forward->setTitleColor(qm_rgb(133, 133, 133), UIControlStateHighlighted);
  forward->addTarget(nullptr, [settings](UIControl&) { settings(); }, UIControlEventTouchUpInside);
  bar.addSubview(forward);
  (void)nav;
}

// Brings the bar in line with the picker's selection after it changes. The enabled state must be
// set before layoutDoneButton, which picks colours, title and width from it. Does nothing until
// the bar has been built.
void VNQMPhotoPickerController::refreshBottomToolBarStatus() {
  auto nav = picker();
  if (!nav || !doneButton_) return;
  doneButton_->setEnabled(!nav->selectedModels().empty() || nav->alwaysEnableDoneBtn());
  if (previewButton_) previewButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  layoutDoneButton();
}

// Enabled: green, "Done(N)" and wide; disabled: grey, the plain title and narrow.
void VNQMPhotoPickerController::layoutDoneButton() {
  auto nav = picker();
  if (!nav || !doneButton_) return;
  const double width = view()->bounds().size.width;
  const double barHeight = bottomToolBar_ ? bottomToolBar_->frame().size.height : 0;
  if (doneButton_->isEnabled()) {
    doneButton_->setBackgroundColor(qm_rgb(3, 184, 89));
    // A title set by the caller is shown as it is, without a count. Otherwise three selected items
    // give the picker's Done text followed by "(3)".
    const std::string title = doneButtonTitle_.empty()
                                  ? nav->doneBtnTitleStr() + "(" + std::to_string(nav->selectedModels().size()) + ")"
                                  : doneButtonTitle_;
    doneButton_->setTitle(title, UIControlStateNormal);
    doneButton_->titleLabel()->setTextColor(UIColor::whiteColor());
    doneButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    // Both states keep a 12-point right margin: at a width of 390 the enabled button spans 298 to
    // 378 and the disabled one 318 to 378.
    doneButton_->setFrame(CGRectMake(width - 80 - 12, 0, 80, kToolbarDoneHeight));
  } else {
    doneButton_->setBackgroundColor(qm_rgb(72, 72, 72));
    const std::string title = doneButtonTitle_.empty() ? nav->doneBtnTitleStr() : doneButtonTitle_;
    doneButton_->setTitle(title, UIControlStateNormal);
    doneButton_->titleLabel()->setTextColor(qm_rgb(40, 40, 40));
    doneButton_->setFrame(CGRectMake(width - 60 - 12, barHeight / 2 - 17, 60, kToolbarDoneHeight));
  }
  // When there is a preview button its middle line replaces the y chosen above. With the preview
  // at y 3 and 44 high the middle is 25, so Done sits at y 8; under limited access the middle is
  // 95 and Done sits at y 78.
  if (previewButton_) {
    CGRect frame = doneButton_->frame();
    frame.origin.y = CGRectGetMidY(previewButton_->frame()) - frame.size.height / 2;
    doneButton_->setFrame(frame);
  }
}

// The grid's height, the bar's frame and the disabled Done button's first position derive from
// this value. With a home indicator and limited access it is 84 + 70 = 154.
double VNQMPhotoPickerController::toolBarHeight() const {
  return (VNQMCommonTools::qm_isIPhoneX() ? 84 : 50) + (isLimited() ? 70 : 0);
}

// Hands the grid to one of two page blocks: the layout block after each layout pass, or the
// configuration block once the bar is built. An unset block is skipped.
void VNQMPhotoPickerController::callPageBlock(bool layout) {
  auto nav = picker();
  if (!nav || !collectionView_) return;
  const auto& block = layout ? nav->photoPickerPageDidLayoutSubviewsBlock : nav->photoPickerPageUIConfigBlock;
  if (block) block(*collectionView_);
}

// ---- appearance and layout ----

void VNQMPhotoPickerController::applyAppearance() {
  view()->setBackgroundColor(UIColor::blackColor());
  if (collectionView_) collectionView_->setBackgroundColor(UIColor::blackColor());
  for (const auto& part : {bottomToolBar_, divideLine_})
    if (part) part->setBackgroundColor(qm_rgb(34, 34, 34, 0.9));
  if (previewButton_) {
    previewButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    previewButton_->setTitleColor(UIColor::whiteColor(), UIControlStateDisabled);
  }
  if (originalPhotoButton_) {
    originalPhotoButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    originalPhotoButton_->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
  }
}

void VNQMPhotoPickerController::traitCollectionDidChange() {
  UIViewController::traitCollectionDidChange();
  applyAppearance();
}

// Gives the parts their frames on every layout pass, and the order matters: the full-image button
// is centred using the bar's width, and both it and Done are aligned to the preview button, so the
// bar and the preview button come first.
void VNQMPhotoPickerController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  auto nav = picker();
  if (!nav) return;
  const CGSize size = view()->bounds().size;
  const double barHeight = toolBarHeight();
  auto bar = nav->navigationBar();
  double top = 0;
  // Content runs beneath a translucent navigation bar, so the grid must start below it, and below
  // the status bar when that is visible. With an opaque bar the view already starts lower and the
  // offset stays 0.
  if (bar->isTranslucent()) {
    top = UINavigationBar::kHeight;
    if (!UIApplication::sharedApplication()->isStatusBarHidden()) top += VNQMCommonTools::qm_statusBarHeight();
  }
  if (collectionView_ && layout_) {
    if (isCropMode()) collectionView_->setFrame(CGRectMake(0, top, size.width, size.height));
    else collectionView_->setFrame(CGRectMake(0, top, size.width, size.height - top - (nav->showSelectBtn() ? barHeight : 0)));
    // Guards the division below: a column count of zero or less is treated as one.
    const int64_t columns = std::max<int64_t>(1, columnNumber_);
    // Reserves one 5-point gap more than there are columns. At a width of 390 with 4 columns, (390
    // - 25) / 4 gives squares of 91.25.
    const double side = (size.width - double(columns + 1) * 5) / double(columns);
    layout_->setItemSize(CGSizeMake(side, side));
    layout_->setMinimumInteritemSpacing(5);
    layout_->setMinimumLineSpacing(5);
    collectionView_->setCollectionViewLayout(layout_);
    // offsetItemCount_ counts rows, not points, so the same row stays on top when the cell size
    // changes. With 91.25-point cells a row takes 96.25, and a value of 2 scrolls to 192.5.
    if (offsetItemCount_ > 0) collectionView_->setContentOffset(CGPointMake(0, offsetItemCount_ * (side + 5)));
  }
  if (bottomToolBar_) {
    double y = size.height - barHeight;
    if (nav->isNavigationBarHidden()) y -= UINavigationBar::kHeight + VNQMCommonTools::qm_statusBarHeight();
    bottomToolBar_->setFrame(CGRectMake(0, y, size.width, barHeight));
  }
  if (previewButton_) {
    // When preview is not allowed the button gets zero width but keeps its y and height, since the
    // other two buttons are still aligned to it.
    const double width = nav->allowPreview() ? toolbarTextWidth(nav->previewBtnTitleStr(), 16) + 2 : 0;
    // The 73 is the 70-point notice plus the usual margin of 3.
    previewButton_->setFrame(CGRectMake(10, isLimited() ? 73 : 3, nav->showSelectBtn() ? width : 0, 44));
  }
  if (originalPhotoButton_ && bottomToolBar_) {
    const double w = toolbarTextWidth(nav->fullImageBtnTitleStr(), 13) + 56;
    originalPhotoButton_->setFrame(CGRectMake(bottomToolBar_->frame().size.width / 2 - w / 2, 0, w, 50));
    if (previewButton_) {
      CGRect frame = originalPhotoButton_->frame();
      // The button is 50 high, so around a middle line of 25 it lands at y 0, and around 95 at y
      // 70.
      frame.origin.y = CGRectGetMidY(previewButton_->frame()) - frame.size.height / 2;
      originalPhotoButton_->setFrame(frame);
    }
    // Dimmed when only originals are accepted, the same condition under which its tap handler
    // ignores taps.
    originalPhotoButton_->setAlpha(VNQMImageManager::manager()->originImageOnly() ? 0.4 : 1);
  }
  layoutDoneButton();
  if (divideLine_) divideLine_->setFrame(CGRectMake(0, 0, size.width, 1));
  // Reloaded after the new item size is in place, so cells are configured again for it. The page's
  // layout block follows last and sees the final frames.
  if (collectionView_) collectionView_->reloadData();
  callPageBlock(true);
}

// ---- the album pop-up ----

void VNQMPhotoPickerController::clickTitleView() {
  if (!titleView_) return;
  const int64_t style = titleView_->style() == 1 ? 0 : 1;
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  DispatchQueue::main()->async([weak, style] {
    if (auto self = weak.lock()) self->updatePopTableViewByStyle(style);
  });
}

// Updates the title at once and shows or hides the table from the animation's completion. The
// completion holds the controller weakly, so nothing happens if the grid has gone by then.
void VNQMPhotoPickerController::updatePopTableViewByStyle(int64_t style) {
  if (titleView_) titleView_->updateTitleView(model_ ? model_->name() : std::string(), style);
  if (auto nav = navigationController()) nav->navigationBar()->setNeedsLayout();  // the pill's new size, centred
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  UIView::animateWithDuration(0.5, [] {}, [weak, style](bool) {
    auto self = weak.lock();
    if (!self) return;
    if (style == 1) self->showAlbumTableView();
    else self->hideAlbumTableView();
  });
}

// The views are made on first use and kept for later openings. Frames, visibility and parents are
// set each time because hideAlbumTableView clears them.
void VNQMPhotoPickerController::showAlbumTableView() {
  if (!popTableView_) {
    popTableView_ = std::make_shared<UITableView>(CGRectZero, UITableViewStyle::Plain);
    popTableView_->setBackgroundColor(qm_rgb(41, 41, 41));
    popTableView_->setRowHeight(50);
    popTableView_->setTableFooterView(std::make_shared<UIView>());
    auto self = selfAs<VNQMPhotoPickerController>();
    popTableView_->setDataSource(self);
    popTableView_->setDelegate(self);
    popTableView_->registerClass(
        [] { return std::make_shared<VNQMAlbumCell>(UITableViewCellStyle::Default, kAlbumCell); }, kAlbumCell);
  }
  if (!blackContainer_) blackContainer_ = std::make_shared<UIView>(CGRectZero);
  if (!emptyContainer_) {
    emptyContainer_ = std::make_shared<UIView>(CGRectZero);
    emptyContainer_->setBackgroundColor(UIColor::clearColor());
    std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
    // Attached inside the creation branch, so reopening does not add a second recognizer; two
    // would toggle the pop-up twice per tap.
    onTap(emptyContainer_, [weak] {
      if (auto self = weak.lock()) self->clickTitleView();
    });
  }
  blackContainer_->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
  const CGRect bounds = view()->bounds();
  blackContainer_->setFrame(bounds);
  CGRect table = blackContainer_->frame();
  // The table takes the upper three quarters and the tap area the rest: in a view 800 high the
  // table ends at 600 and the last 200 points close the pop-up.
  table.size.height = table.size.height * 3 / 4;
  popTableView_->setFrame(table);
  emptyContainer_->setFrame(CGRectMake(bounds.origin.x, CGRectGetMaxY(table), bounds.size.width, bounds.size.height / 4));
  for (const auto& part : {blackContainer_, emptyContainer_, std::static_pointer_cast<UIView>(popTableView_)}) {
    part->setHidden(false);
    part->setAlpha(1);
  }
  // Reads the album list again, so albums fetched while the pop-up was closed show up.
  popTableView_->reloadData();
  blackContainer_->addSubview(popTableView_);
  blackContainer_->addSubview(emptyContainer_);
  view()->addSubview(blackContainer_);
}

void VNQMPhotoPickerController::hideAlbumTableView() {
  for (const auto& part : {blackContainer_, emptyContainer_, std::static_pointer_cast<UIView>(popTableView_)}) {
    // The parts are null until the pop-up has been opened once, so hiding before that is harmless.
    if (!part) continue;
    part->setFrame(CGRectZero);
    part->setHidden(true);
    part->setAlpha(0);
    part->removeFromSuperview();
  }
}

int64_t VNQMPhotoPickerController::numberOfRowsInSection(UITableView&, int64_t) {
  // Until the albums have been fetched the table is simply empty.
  return albumArr_ ? int64_t(albumArr_->size()) : 0;
}

std::shared_ptr<UITableViewCell> VNQMPhotoPickerController::cellForRowAtIndexPath(UITableView& table,
                                                                                 const NSIndexPath& path) {
  auto cell = std::dynamic_pointer_cast<VNQMAlbumCell>(table.dequeueReusableCellWithIdentifier(kAlbumCell, path));
  // The list may have been replaced since the table counted its rows, so an index outside it
  // returns the cell without filling it in.
  if (!cell || !albumArr_ || path.row < 0 || size_t(path.row) >= albumArr_->size()) return cell;
  if (auto nav = picker()) {
    // The page's blocks take just the poster, so these wrappers drop the other arguments. They are
    // copied into the cell rather than read through the picker later, and set again on each use
    // because cells are recycled.
    cell->albumCellDidSetModelBlock = [block = nav->albumCellDidSetModelBlock](VNQMAlbumCell&, UIImageView& poster, UILabel&) {
      if (block) block(poster);
    };
    cell->albumCellDidLayoutSubviewsBlock = [block = nav->albumCellDidLayoutSubviewsBlock](VNQMAlbumCell&, UIImageView& poster,
                                                                                         UILabel&) {
      if (block) block(poster);
    };
    cell->selectedCountButton()->setBackgroundColor(nav->iconThemeColor());
  }
  const auto& album = (*albumArr_)[size_t(path.row)];
  cell->setModel(album);
  // Matched by name rather than by pointer, so the checkmark stays when the list is fetched again
  // as new objects.
  const bool current = model_ && album->name() == model_->name();
  cell->setAccessoryType(current ? UITableViewCellAccessoryType::Checkmark : UITableViewCellAccessoryType::None);
  return cell;
}

// Switches the grid to the chosen album and closes the pop-up. A row outside the list is merely
// deselected.
std::optional<Done> VNQMPhotoPickerController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  if (!albumArr_ || path.row < 0 || size_t(path.row) >= albumArr_->size()) return done;
  auto self = selfAs<VNQMPhotoPickerController>();
  model_ = (*albumArr_)[size_t(path.row)];
  // Must come after model_ changes and before checkSelectedModels, which marks the entries of
  // models_ from the picker's selection; otherwise the marks would go to the previous album's
  // photos.
  models_ = model_->models();
  checkSelectedModels();
  clickTitleView();
  std::weak_ptr<VNQMPhotoPickerController> weak = self;
  // Queued behind the task clickTitleView has just posted, so the title changes before the grid
  // reloads. The reload precedes the scroll so that the grid knows the new album's item count.
  DispatchQueue::main()->async([weak] {
    auto self = weak.lock();
    if (!self || !self->collectionView_) return;
    self->collectionView_->reloadData();
    self->shouldScrollToBottom_ = true;
    self->scrollCollectionViewToBottom();
  });
  return done;
}
