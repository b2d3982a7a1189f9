/*
 * Runs the photo editor screen: it stacks an editing view, a top bar and a toolbar and carries the
 * user's choices between them. Loading the view builds these from the picture, the allowed tools
 * and the attributes, so those have to be set before it. Toolbar callbacks switch tools on the
 * editing view, whose stroke and sticker events come back to hide or show the bars through one
 * shared flag and one cancellable timer. Finishing collects the edit data, has the picture
 * rendered, builds the result on a background queue and reports to the delegate on the main queue.
 */
#include "editor/photo/controller/HXPhotoEditingController.h"

#include <cmath>

#include "editor/photo/bars/HXClipToolbar.h"
#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/NSObjectHXTipsGuideView.h"
#include "editor/photo/brushes/HXBlurryBrush.h"
#include "editor/photo/brushes/HXEraserBrush.h"
#include "editor/photo/brushes/HXMosaicBrush.h"
#include "editor/photo/brushes/HXSmearBrush.h"
#include "editor/photo/common/HXDecodeCGImage.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/controller/HXPhotoEdit.h"
#include "editor/photo/controller/HXPhotoEditingControllerDelegate.h"
#include "editor/photo/controller/HXTextBarPresenter.h"
#include "editor/photo/filters/HXFilterEffectType.h"
#include "editor/photo/filters/YRFilterBar.h"
#include "editor/photo/filters/YRFilterBarSmallImage.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/stickers/HXText.h"
#include "editor/photo/stickers/HXTextBar.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingView.h"
#include "editor/photo/views/HXSafeAreaMaskView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/TextLayout.h"
#include "platform/media/AVMakeRectWithAspectRatioInsideRect.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UITextStyle.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIViewAnimation.h"
#include "plugins/media/picker/UIViewVNLayout.h"
#include "plugins/media/shared/ZPBaseOption.h"

// Bits without a row in the table add nothing, so the all-ones value for all tools yields just the
// toolbar bits the table lists.
HXEditToolbarType HXEditToolbarTypeForOperation(HXPhotoEditOperationType operations) {
  HXEditToolbarType type = 0;
  for (const auto& bit : HXPhotoEditToolBits)
    if (operations & bit.operation) type |= bit.toolbar;
  return type;
}

namespace {
// Seconds, shared by the fading of the bars and the sliding of the filter bar.
constexpr double kBarAnimation = 0.25;
// Brush sub-types 50 to 56 as (brush kind, stamp set).
constexpr uint64_t kBrushes[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}};
}  // namespace

std::shared_ptr<HXPhotoEditingController> HXPhotoEditingController::initWithOrientation(int64_t orientation) {
  std::shared_ptr<HXPhotoEditingController> controller(new HXPhotoEditingController());
  controller->initBase(orientation);
  controller->operationType_ = HXPhotoEditOperationTypeAll;
  return controller;
}

// Drops the pending timer that would bring the bars back after a stroke.
HXPhotoEditingController::~HXPhotoEditingController() { HXCancelDispatchAfter(delayCancelBlock_); }

// An animated picture loses the splash tool. The bit is only cleared here, so a still picture set
// afterwards does not bring it back, and the toolbar sees the change only if this runs before the
// view loads.
void HXPhotoEditingController::setEditImage(const std::shared_ptr<UIImage>& image,
                                            const std::optional<std::vector<double>>& durations) {
  editImage_ = HXDecodedImage(image);
  durations_ = durations;
  if (image && !image->images().empty()) operationType_ &= ~HXPhotoEditOperationTypeSplash;
}

// Reopens an earlier edit from its source picture, not its rendered one. The edit data waits in
// editData_ until configScrollView() applies it. A null edit leaves the controller as it was.
void HXPhotoEditingController::setPhotoEdit(const std::shared_ptr<HXPhotoEdit>& photoEdit) {
  if (!photoEdit) return;
  setEditImage(photoEdit->editImage(), photoEdit->durations());
  editData_ = photoEdit->editData();
}

// Kept twice because configDefaultOperation() uses up initSelectedOperationType_ as it opens
// tools, while configUserGuide() still needs the value as it was set.
void HXPhotoEditingController::setDefaultOperationType(HXPhotoEditOperationType type) {
  defaultOperationType_ = type;
  initSelectedOperationType_ = type;
}

// ---- typed attribute reads ----

void HXPhotoEditingController::assertType(const std::string& key, const char* type) const {
  NSAssertionHandler::handleFailure("HXPhotoEditingController",
                                    "The type corresponding to this key " + key + " is " + type);
}

// Numbers are stored as double, and casting a negative, non-finite or too large double to an
// unsigned integer is undefined, so those give 0. Fractions are cut off: 400.7 reads as 400. A
// missing key gives 0 quietly, while a value of another type reports an assertion first.
HXPhotoEditOperationSubType HXPhotoEditingController::operationSubTypeForKey(const std::string& key) const {
  auto it = operationAttrs_.find(key);
  if (it == operationAttrs_.end()) return 0;
  if (const double* number = std::get_if<double>(&it->second))
    return std::isfinite(*number) && *number >= 0 && *number < 9.2e18 ? HXPhotoEditOperationSubType(*number) : 0;
  assertType(key, "HXPhotoEditOperationSubType");
  return 0;
}

// A missing key counts as true for the two crop switches, which a caller must turn off explicitly,
// and as false for other keys.
bool HXPhotoEditingController::operationBOOLForKey(const std::string& key) const {
  auto it = operationAttrs_.find(key);
  if (it == operationAttrs_.end())
    return key == HXPhotoEditCropCanRotateAttributeName || key == HXPhotoEditCropCanAspectRatioAttributeName;
  if (const double* number = std::get_if<double>(&it->second)) return *number != 0;
  assertType(key, "BOOL");
  return false;
}

// Returns 0 for a missing or out-of-range value. The callers take 0 as "use the default", which
// works because the ranges they pass start above 0.
uint64_t HXPhotoEditingController::subTypeInRange(const char* key, uint64_t first, uint64_t last) const {
  const auto sub = operationSubTypeForKey(key);
  return sub >= first && sub <= last ? sub : 0;
}

// ---- view loading ----

void HXPhotoEditingController::viewDidLoad() {
  HXBaseEditingController::viewDidLoad();
  // Built in every presentation style: a page sheet on a phone shows the editor too.
  cleanHXPhotoEditSubViews();
  // The editing view comes first because configBottomToolBar() takes the brush canvas size from
  // its bounds. The default tool comes after the toolbar, since it is opened by selecting a
  // toolbar item.
  configScrollView();
  configCustomNaviBar();
  configBottomToolBar();
  configDefaultOperation();
  configFixedSizeCrop();
}

// Empties the view so that the build steps in viewDidLoad() start from nothing, even if an earlier
// build left views behind.
void HXPhotoEditingController::cleanHXPhotoEditSubViews() {
  auto clear = [](auto& weak) {
    if (auto view = weak.lock()) {
      // Walks a copy of the list, because removing a subview changes the parent's own list during
      // the loop.
      const auto subviews = view->subviews();
      for (const auto& sub : subviews) sub->removeFromSuperview();
    }
    weak.reset();
  };
  clear(EditingView_);
  clear(edit_naviBar_);
  clear(edit_toolBar_);
  clear(edit_clipping_safeAreaMaskView_);
  // The clipping toolbar is an owning pointer, unlike the weakly held views above, so it does not
  // fit the helper and is released here.
  if (edit_clipping_toolBar_) {
    const auto subviews = edit_clipping_toolBar_->subviews();
    for (const auto& sub : subviews) sub->removeFromSuperview();
    edit_clipping_toolBar_.reset();
  }
  singleTapRecognizer_.reset();
  const auto subviews = view()->subviews();
  for (const auto& sub : subviews) sub->removeFromSuperview();
}

// Sets up the editing view and the tap that toggles the bars, then gives it either the saved edit
// or the starting filter and crop ratio from the attributes.
void HXPhotoEditingController::configScrollView() {
  auto self = selfAs<HXPhotoEditingController>();
  auto editing = HXEditingView::initWithFrame(view()->bounds());
  EditingView_ = editing;
  setEditDelegate(*editing, self);
  editing->setClippingDelegate(self);
  // The attribute says whether the ratio may change and the view wants the opposite. With the key
  // missing the read gives true, so the ratio is not fixed.
  editing->setFixedAspectRatio(!operationBOOLForKey(HXPhotoEditCropCanAspectRatioAttributeName));
  const auto extras = operationArrayForKey<HXPhotoEditExtraAspectRatios>(HXPhotoEditCropExtraAspectRatioAttributeName);
  if (extras) editing->setExtraAspectRatioList(*extras);

  // The tap block holds the controller weakly; a strong pointer would form a cycle through the
  // view, its recognizer and the block.
  std::weak_ptr<HXPhotoEditingController> weak = self;
  auto tap = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(self, [weak](UIGestureRecognizer&) {
    if (auto controller = weak.lock()) controller->singlePressed();
  });
  tap->setDelegate(self);
  singleTapRecognizer_ = tap;
  view()->addGestureRecognizer(tap);
  view()->setExclusiveTouch(true);

  view()->addSubview(editing);
  editing->setImage(editImage_, durations_.value_or(std::vector<double>{}));
  // A saved edit takes precedence: the early return skips the filter and ratio attributes, which
  // would otherwise be laid over it. The data is cleared so that it is applied once.
  if (editData_) {
    editing->setPhotoEditData(editData_);
    editData_.reset();
    return;
  }
  // Sub-types 400 to 411 become filter types 1 to 12, for example 400 - 399 = 1. Type 0 cannot be
  // asked for here; leaving the attribute out changes no filter.
  if (operationType_ & HXPhotoEditOperationTypeFilter)
    if (const auto filter = subTypeInRange(HXPhotoEditFilterAttributeName, 400, 411))
      changeFilterType(*editing, int64_t(filter - 399));
  // Sub-types 500 to 507 become indexes 1 to 8, for example 503 - 499 = 4. Index 0 is passed when
  // the value is missing or out of range, and also whenever the caller supplies its own ratio
  // list.
  if (operationType_ & HXPhotoEditOperationTypeCrop) {
    const auto ratio = subTypeInRange(HXPhotoEditCropAspectRatioAttributeName, 500, 507);
    editing->setDefaultAspectRatioIndex(ratio && !extras ? ratio - 499 : 0);
  }
}

void HXPhotoEditingController::configCustomNaviBar() {
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, view()->bounds().size.width, naviHeight_));
  bar->setBackgroundColor(UIColor{34 / 255.0, 34 / 255.0, 34 / 255.0, 0.9});
  edit_naviBar_ = bar;
  const double h = vnqm_height(*bar);
  auto self = selfAs<HXPhotoEditingController>();
  std::weak_ptr<HXPhotoEditingController> weak = self;

  const auto cancelTitle = HXME_localizedStringForKey("_HXME_cancelButtonTitle");
  const UIFont font = UIFont::systemFontOfSize(16);
  auto cancel = UIButton::buttonWithType(UIButtonType::Custom);
  // The width follows the measured title plus 30 points, so a longer translation still fits.
  cancel->setFrame(CGRectMake(20, h / 2 - 17, TextLayout::measure(cancelTitle, UITextStyleMake(font)).width + 30, 40));
  cancel->setTitle(cancelTitle, UIControlStateNormal);
  cancel->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  cancel->setBackgroundColor(UIColor::clearColor());
  cancel->titleLabel()->setTextAlignment(NSTextAlignmentLeft);
  cancel->titleLabel()->setFont(font);
  cancel->addTarget(self, [weak](UIControl&) {
    if (auto c = weak.lock()) c->cancelButtonClick();
  }, UIControlEventTouchUpInside);
  bar->addSubview(cancel);

  auto ok = UIButton::buttonWithType(UIButtonType::Custom);
  ok->setFrame(CGRectMake(vnqm_width(*bar) - 60 - 12, h / 2 - 17, 60, 34));
  ok->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
  ok->layer()->setCornerRadius(5);
  ok->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  ok->setBackgroundColor(UIColor{3 / 255.0, 184 / 255.0, 89 / 255.0, 1});
  ok->setTitle(HXME_localizedStringForKey("_HXME_oKButtonTitle"), UIControlStateNormal);
  ok->addTarget(self, [weak](UIControl&) {
    if (auto c = weak.lock()) c->finishButtonClick();
  }, UIControlEventTouchUpInside);
  bar->addSubview(ok);

  view()->addSubview(bar);
  // The bar is built even when hidden, so textBarEditor() can still read its height.
  if (isFixedSizeCrop()) bar->setHidden(true);
}

void HXPhotoEditingController::configBottomToolBar() {
  auto toolbar = HXEditToolbar::initWithType(HXEditToolbarTypeForOperation(operationType_));
  toolbar->setDelegate(selfAs<HXPhotoEditingController>());
  edit_toolBar_ = toolbar;
  // The canvas is the picture fitted into the editing view with its proportions kept: 3000x2000 in
  // a 390x800 view gives 390x260.
  if (auto editing = EditingView(); editing && editImage_)
    preloadBrushImages(AVMakeRectWithAspectRatioInsideRect(editImage_->size(), editing->bounds()).size);
  if (operationType_ & HXPhotoEditOperationTypeDraw) {
    // The attribute counts from 1 and the slider from 0, so 14 selects index 13. Without a valid
    // value index 2 is used.
    const auto color = subTypeInRange(HXPhotoEditDrawColorAttributeName, 1, 14);
    toolbar->setDrawSliderColorAtIndex(color ? color - 1 : 2);
    // The offset from 50 picks the row in kBrushes: 55 gives row 5, which is brush kind 4 with
    // stamp set 1. The fallback is kind 0 with set 0.
    const auto brush = subTypeInRange(HXPhotoEditDrawBrushAttributeName, 50, 56);
    toolbar->setDrawBrushAtIndex(brush ? kBrushes[brush - 50][0] : 0, brush ? kBrushes[brush - 50][1] : 0);
  }
  if (operationType_ & HXPhotoEditOperationTypeSplash) {
    // Values 300 to 302 select index 0 to 2, and a missing value also selects 0.
    const auto splash = subTypeInRange(HXPhotoEditSplashAttributeName, 300, 302);
    toolbar->setSplashIndex(splash ? splash - 300 : 0);
  }
  view()->addSubview(toolbar);
}

// Starts loading only the brush images that are not cached yet and that an allowed tool uses. The
// toolbar marks each splash brush as waiting until its loader calls back.
void HXPhotoEditingController::preloadBrushImages(const CGSize& canvasSize) {
  std::weak_ptr<HXEditToolbar> weakBar = edit_toolBar_;
  // Makes one callback per splash index. It ignores the loader's result, so the wait mark goes
  // away whatever is reported, and it does nothing once the toolbar is gone.
  auto waitEnded = [weakBar](uint64_t index) {
    return [weakBar, index](bool) {
      if (auto bar = weakBar.lock()) bar->setSplashWait(false, index);
    };
  };
  if (operationType_ & HXPhotoEditOperationTypeSplash) {
    auto toolbar = edit_toolBar();
    if (!HXMosaicBrush::mosaicBrushCache()) {
      // The mark is set before the load starts, so a callback that comes back at once still clears
      // it.
      toolbar->setSplashWait(true, 0);
      HXMosaicBrush::loadBrushImage(editImage_, 15, canvasSize, true, waitEnded(0));
    }
    if (!HXBlurryBrush::blurryBrushCache()) {
      toolbar->setSplashWait(true, 1);
      HXBlurryBrush::loadBrushImage(editImage_, 5, canvasSize, true, waitEnded(1));
    }
    if (!HXSmearBrush::smearBrushCache()) {
      toolbar->setSplashWait(true, 2);
      HXSmearBrush::loadBrushImage(editImage_, canvasSize, true, waitEnded(2));
    }
  }
  // Nothing else loads the eraser's pattern, and without it the eraser draws nothing.
  if ((operationType_ & HXPhotoEditOperationTypeDraw) && !HXEraserBrush::eraserBrushCache())
    HXEraserBrush::loadEraserImage(editImage_, canvasSize, true, nullptr);
}

// Opens at most one requested tool per call, crop before the others. With crop, draw and text
// requested, the first call opens crop and keeps the other two; the next call opens draw, which
// comes first in the table, and drops text.
void HXPhotoEditingController::configDefaultOperation() {
  if (initSelectedOperationType_ == 0) return;
  // Uses up a request only if the tool is both allowed and asked for, so one tool is not opened
  // twice from the same request.
  auto take = [this](HXPhotoEditOperationType bit) {
    if (!(operationType_ & bit) || !(initSelectedOperationType_ & bit)) return false;
    initSelectedOperationType_ &= ~bit;
    return true;
  };
  auto toolbar = edit_toolBar();
  if (take(HXPhotoEditOperationTypeCrop)) {
    // The other tools wait until the crop tool closes, which asks again.
    if (toolbar) toolbar->selectMainMenuIndex(HXEditToolbarTypeCrop);
    return;
  }
  for (const auto& bit : HXPhotoEditToolBits) {
    if (bit.operation == HXPhotoEditOperationTypeCrop || !take(bit.operation)) continue;
    if (toolbar) toolbar->selectMainMenuIndex(bit.toolbar);
    break;
  }
  // Clears what is left, including requests for tools that are not allowed, so later calls return
  // at the top.
  initSelectedOperationType_ = 0;
}

void HXPhotoEditingController::viewDidLayoutSubviews() {
  HXBaseEditingController::viewDidLayoutSubviews();
  configUserGuide();
}

// Runs after each layout pass, so it has to cope with a toolbar or navigation controller that is
// not there yet; it then simply returns and a later pass tries again.
void HXPhotoEditingController::configUserGuide() {
  auto editing = EditingView();
  auto toolbar = edit_toolBar();
  if (!toolbar || !isViewLoaded()) return;
  // When crop is among the default tools, the hint waits until clipping has ended.
  if ((defaultOperationType_ & HXPhotoEditOperationTypeCrop) && editing && editing->isClipping()) return;
  // The hint is about scrolling the toolbar, so it is shown only when there are more items than
  // fit the width.
  if (toolbar->items() <= HXEditToolbar::kMaxItemsInWidth) return;
  auto nav = navigationController();
  if (!nav) return;
  const CGRect bounds = view()->bounds();
  // The highlighted strip covers the main bar and the safe area below it, measured up from the
  // bottom edge.
  const double b = HXEditToolbar::kMainBarHeight + view()->safeAreaInsets().bottom;
  hx_showInView("HXPhotoEditingController", nav->view(), {CGRectMake(0, bounds.size.height - b, bounds.size.width, b)},
                {HXME_localizedStringForKey("_HXME_UserGuide_ToolBar_Scroll")});
}

void HXPhotoEditingController::refreshViewController(const std::shared_ptr<UIImage>& image) {
  auto editing = EditingView();
  if (!editing) return;
  // The new picture goes in first, then the clipping view is reset, and only then does clipping
  // begin, with the same call the crop tool makes.
  editing->setImage(image);
  if (auto clipping = editing->clippingView()) clipping->reset();
  editing->setClipping(true, true);
}

// ---- bars ----

void HXPhotoEditingController::singlePressedWithAnimated(bool animated) {
  auto editing = EditingView();
  // A tap during a stroke is ignored, because the toggle would bring the bars back over the
  // drawing.
  if (editing && (isDrawing(*editing) || isSplashing(*editing))) return;
  isHideNaviBar_ = !isHideNaviBar_;
  changedBarStateWithAnimated(animated);
}

// Applies isHideNaviBar_ to both bars. It also cancels the delayed return of the bars and closes
// the sticker and filter menus, whichever way the flag went, so a menu has to be opened after this
// call and not before it.
void HXPhotoEditingController::changedBarStateWithAnimated(bool animated) {
  HXCancelDispatchAfter(delayCancelBlock_);
  changeStickerMenu(false, animated);
  changeFilterMenu(false, animated);
  const double alpha = isHideNaviBar_ ? 0 : 1;
  std::weak_ptr<UIView> weakBar = edit_naviBar_;
  std::weak_ptr<HXEditToolbar> weakTools = edit_toolBar_;
  auto apply = [weakBar, weakTools, alpha] {
    if (auto bar = weakBar.lock()) bar->setAlpha(alpha);
    if (auto tools = weakTools.lock()) tools->setAlpha(alpha);
  };
  if (animated) UIView::animateWithDuration(kBarAnimation, apply);
  else apply();
}

// Sets the flag outright instead of toggling it, so repeated events of the same kind leave the
// bars in the same state.
void HXPhotoEditingController::setBarsHidden(bool hide) {
  isHideNaviBar_ = hide;
  changedBarState();
}

// Brings the bars back one second after a stroke. Cancelling the earlier timer first means that in
// a run of quick strokes only the last one counts. The toolbar's undo state is touched only when
// there is something to undo.
void HXPhotoEditingController::strokeEnded(uint64_t toolbarIndex, bool canUndo) {
  if (auto toolbar = edit_toolBar(); toolbar && canUndo) toolbar->setRevokeAtIndex(toolbarIndex);
  HXCancelDispatchAfter(delayCancelBlock_);
  std::weak_ptr<HXPhotoEditingController> weak = selfAs<HXPhotoEditingController>();
  delayCancelBlock_ = HXDispatchAfterCancelable([weak] {
    if (auto self = weak.lock()) self->setBarsHidden(false);
  }, 1.0);
}

// ---- the sticker tool ----

void HXPhotoEditingController::changeStickerMenu(bool show, bool animated) {
  // Bar changes can come in before the view is loaded, and there is no view to put the menu in
  // then.
  if (!isViewLoaded()) return;
  HXStickerBarPresenter::Editor editor;
  editor.view = view();
  editor.delegate = selfAs<HXPhotoEditingController>();
  editor.bottomInset = screenSafeAreaInsets().bottom;
  std::weak_ptr<HXPhotoEditingController> weak = selfAs<HXPhotoEditingController>();
  // The attribute is read when the block is called, not when the menu is set up. The weak pointer
  // keeps the presenter from holding the controller.
  editor.resources = [weak]() -> std::optional<HXStickerBar::Resources> {
    auto self = weak.lock();
    if (!self) return std::nullopt;
    return self->operationArrayForKey<HXPhotoEditStickerContents>(HXPhotoEditStickerContentsAttributeName);
  };
  stickerMenu_->change(editor, show, animated);
}

// Choosing the sticker tool hid the bars with a toggle, so toggling again after placing the
// sticker brings them back and closes the menu on the way.
std::optional<Done> HXPhotoEditingController::hx_stickerBar(HXStickerBar&, const std::shared_ptr<UIImage>& image) {
  HXStickerBarPresenter::place(EditingView().get(), image);
  singlePressed();
  return done;
}

// ---- the filter tool ----

void HXPhotoEditingController::changeFilterMenu(bool show, bool animated) {
  auto v = view();
  if (!v) return;
  const CGRect bounds = v->bounds();
  if (show) {
    // The bar is reused while it is still held. A new one starts just below the bottom edge and
    // has the current filter selected.
    if (!edit_filter_toolBar_) {
      auto nav = navigationController();
      const double bottom = (nav ? nav->view() : v)->safeAreaInsets().bottom;
      std::vector<int64_t> types;
      // Lists types 0 to 12; the filter attribute can reach only 1 to 12.
      for (int64_t t = 0; t <= 12; ++t) types.push_back(t);
      auto editing = EditingView();
      auto bar = YRFilterBar::initWithFrame(CGRectMake(0, bounds.size.height, bounds.size.width, 100 + bottom),
                                            editing ? getFilterType(*editing) : 0, types);
      bar->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.85));
      bar->setDefaultColor(cancelButtonTitleColorNormal());
      bar->setSelectColor(oKButtonTitleColorNormal());
      auto self = selfAs<HXPhotoEditingController>();
      bar->setDelegate(self);
      bar->setDataSource(self);
      edit_filter_toolBar_ = bar;
    }
    auto bar = edit_filter_toolBar_;
    v->addSubview(bar);
    // Slides up by the bar's own height: in a view 800 high with a bottom inset of 34, the bar is
    // 134 high and moves from y = 800 to 666.
    auto slide = [bar, h = bounds.size.height] {
      CGRect f = bar->frame();
      f.origin.y = h - f.size.height;
      bar->setFrame(f);
    };
    if (animated) UIView::animateWithDuration(kBarAnimation, slide);
    else slide();
    return;
  }
  auto bar = edit_filter_toolBar_;
  // This is the common case, since each change of the bars asks for the menu to close.
  if (!bar || !bar->superview()) return;
  auto slide = [bar, h = bounds.size.height] {
    CGRect f = bar->frame();
    f.origin.y = h;
    bar->setFrame(f);
  };
  std::weak_ptr<HXPhotoEditingController> weak = selfAs<HXPhotoEditingController>();
  // The block owns the bar, so it lives until the slide ends. The member is cleared only if it
  // still points to this bar, which leaves a newer one alone.
  auto drop = [weak, bar](bool) {
    bar->removeFromSuperview();
    if (auto self = weak.lock(); self && self->edit_filter_toolBar_ == bar) self->edit_filter_toolBar_.reset();
  };
  if (animated) {
    UIView::animateWithDuration(kBarAnimation, slide, drop);
  } else {
    slide();
    drop(true);
  }
}

// Takes the same lock as the code that fills the picture in, and returns a shared pointer that
// stays valid after the lock is released.
std::shared_ptr<UIImage> HXPhotoEditingController::filterSmallImage() const {
  std::lock_guard lock(filterSmallImageMutex_);
  return filterSmallImage_;
}

std::optional<Done> HXPhotoEditingController::yr_filterBar(YRFilterBar&, const std::shared_ptr<UIImage>&,
                                                           HXFilterEffectType type) {
  if (auto editing = EditingView()) changeFilterType(*editing, type);
  return done;
}

std::optional<std::shared_ptr<UIImage>> HXPhotoEditingController::yr_async_filterBarImageForEffectType(
    HXFilterEffectType type) {
  std::shared_ptr<UIImage> small;
  {
    // The first caller makes the small picture while the others wait, so it is made once. The
    // filter itself runs outside the lock, so several previews can be rendered at the same time.
    std::lock_guard lock(filterSmallImageMutex_);
    if (!filterSmallImage_) filterSmallImage_ = YRFilterBarSmallImage(editImage_, UIScreen::mainScreen().scale());
    small = filterSmallImage_;
  }
  return HXFilterImageForEffectType(small, type);
}

std::optional<std::string> HXPhotoEditingController::yr_filterBarNameForEffectType(HXFilterEffectType type) {
  return HXME_localizedStringForKey("_HXME_filter_" + HXFilterNameForEffectType(type));
}

// ---- cancel ----

void HXPhotoEditingController::cancelButtonClick() {
  auto d = delegate();
  if (!d) return;
  // Keeps the controller alive through both delegate calls, even if the delegate lets go of it in
  // the first.
  auto self = selfAs<HXPhotoEditingController>();
  // A delegate that answers the first callback ends the matter; otherwise the second is called,
  // with a null edit because nothing was finished.
  if (d->hx_PhotoEditingControllerDidCancel(*this)) return;
  d->hx_PhotoEditingControllerDidCancelPhotoEdit(*this, nullptr);
}

// ---- finish ----

void HXPhotoEditingController::finishButtonClick() {
  auto editing = EditingView();
  if (!editing) return;
  showProgressHUD();
  // The sticker selection ends before the edit data is read and the picture rendered, so both are
  // taken in the same state.
  stickerDeactivated(*editing);
  auto data = editing->photoEditData();
  // The blocks hold the controller until the report is delivered.
  auto self = selfAs<HXPhotoEditingController>();
  // Decoding and building the result run on the global queue to keep the interface responsive. The
  // delegate call and the progress display go back to the main queue.
  auto report = [self, data](std::shared_ptr<UIImage> rendered) {
    // The source picture and delays are copied here, so the background block does not read
    // controller fields that could change meanwhile.
    DispatchQueue::global()->async([self, data, rendered, source = self->editImage_, durations = self->durations_] {
      std::shared_ptr<HXPhotoEdit> edit;
      // Without edit data the result stays null, which tells the delegate that there is no edit to
      // use.
      if (data) edit = std::make_shared<HXPhotoEdit>(source, HXDecodedImage(rendered), durations, *data);
      DispatchQueue::main()->async([self, edit] {
        if (auto d = self->delegate()) d->hx_PhotoEditingControllerDidFinishPhotoEdit(*self, edit);
        self->hideProgressHUD();
      });
    });
  };
  // With no edit data there is nothing to render, but the same report block runs, so the delegate
  // is told and the progress display closes either way.
  if (data) editing->createEditImage(report);
  else report(nullptr);
}

// ---- the toolbar ----

void HXPhotoEditingController::hx_editToolbarMainDidSelectAtIndex(HXEditToolbar&, uint64_t index) {
  auto editing = EditingView();
  if (!editing) return;
  // Any choice of a main tool first ends the sticker selection.
  stickerDeactivated(*editing);
  switch (index) {
    case HXEditToolbarTypeDraw:
      // Draw and splash exclude each other, so one is switched off before the other is toggled.
      // Selecting the active tool again switches it off.
      setSplashEnable(*editing, false);
      setDrawEnable(*editing, !drawEnable(*editing));
      break;
    case HXEditToolbarTypeSticker:
      // Has to come before the menu opens: the bar change it triggers closes the sticker and
      // filter menus, and in the other order it would close the one just shown.
      singlePressed();
      changeStickerMenu(true, true);
      break;
    case HXEditToolbarTypeText:
      showTextBarController(nullptr);
      break;
    case HXEditToolbarTypeSplash:
      setDrawEnable(*editing, false);
      setSplashEnable(*editing, !splashEnable(*editing));
      break;
    case HXEditToolbarTypeCrop:
      editing->setClipping(true, true);
      changeClipMenu(true);
      break;
    case HXEditToolbarTypeFilter:
      singlePressed();
      changeFilterMenu(true, true);
      break;
    default:
      break;
  }
}

void HXPhotoEditingController::hx_editToolbarSubDidRevokeAtIndex(HXEditToolbar&, uint64_t index) {
  auto editing = EditingView();
  if (!editing) return;
  if (index == HXEditToolbarTypeDraw) drawUndo(*editing);
  else if (index == HXEditToolbarTypeSplash) splashUndo(*editing);
}

void HXPhotoEditingController::hx_editToolbarSubDidSelectAtIndex(HXEditToolbar&, const NSIndexPath& indexPath) {
  auto editing = EditingView();
  // Only the splash section is handled here, and its row number is the splash state. The draw
  // colour and brush arrive through callbacks of their own.
  if (editing && indexPath.section == int64_t(HXEditToolbarTypeSplash)) setSplashStateType(*editing, uint64_t(indexPath.row));
}

bool HXPhotoEditingController::hx_editToolbarCanRevokeAtIndex(HXEditToolbar&, uint64_t index) {
  auto editing = EditingView();
  if (!editing) return false;
  if (index == HXEditToolbarTypeDraw) return drawCanUndo(*editing);
  if (index == HXEditToolbarTypeSplash) return splashCanUndo(*editing);
  return false;
}

void HXPhotoEditingController::hx_editToolbarDrawColorDidChange(HXEditToolbar&, const UIColor& color) {
  if (auto editing = EditingView()) setDrawColor(*editing, color);
}

void HXPhotoEditingController::hx_editToolbarDrawBrushDidChange(HXEditToolbar&, const std::shared_ptr<HXBrush>& brush) {
  if (auto editing = EditingView()) setDrawBrush(*editing, brush);
}

// ---- edit events ----

std::optional<Done> HXPhotoEditingController::hx_photoEditDrawBegan() { return setBarsHidden(true), done; }
std::optional<Done> HXPhotoEditingController::hx_photoEditSplashBegan() { return setBarsHidden(true), done; }
std::optional<Done> HXPhotoEditingController::hx_photoEditStickerMovingBegan() { return setBarsHidden(true), done; }
// The bars return at once after a sticker is moved, whereas strokes wait a second because another
// stroke often follows.
std::optional<Done> HXPhotoEditingController::hx_photoEditStickerMovingEnded() { return setBarsHidden(false), done; }

std::optional<Done> HXPhotoEditingController::hx_photoEditDrawEnded() {
  auto editing = EditingView();
  // Without an editing view this counts as nothing to undo, but the bars still come back.
  strokeEnded(HXEditToolbarTypeDraw, editing && drawCanUndo(*editing));
  return done;
}

std::optional<Done> HXPhotoEditingController::hx_photoEditSplashEnded() {
  auto editing = EditingView();
  strokeEnded(HXEditToolbarTypeSplash, editing && splashCanUndo(*editing));
  return done;
}

// Selecting an active text sticker reopens its text for editing; for other stickers only the bars
// return.
std::optional<Done> HXPhotoEditingController::hx_photoEditStickerDidSelectViewIsActive(bool isActive) {
  setBarsHidden(false);
  auto editing = EditingView();
  if (!isActive || !editing) return done;
  // The sticker is fetched before the deactivation below ends the selection it is read from.
  auto sticker = getSelectSticker(*editing);
  if (sticker && sticker->text()) {
    stickerDeactivated(*editing);
    showTextBarController(sticker->text());
  }
  return done;
}

// Limits the tap to the editing view and what lies in it, so touches on the bars or menus do not
// toggle the bars.
std::optional<bool> HXPhotoEditingController::gestureRecognizer(UIGestureRecognizer&, UITouch& touch) {
  auto editing = EditingView();
  auto touched = touch.view();
  return editing && touched && touched->isDescendantOfView(editing.get());
}

// ---- the text tool ----

std::shared_ptr<HXTextBar> HXPhotoEditingController::textBar() {
  return isViewLoaded() ? HXTextBarPresenter::textBar(*view()) : nullptr;
}

// Made anew for each show, finish and cancel, so the presenter works with the bar heights and
// editing surface of that moment. The block that hides the bars holds the controller weakly.
HXTextBarPresenter::Editor HXPhotoEditingController::textBarEditor() {
  HXTextBarPresenter::Editor editor;
  editor.controller = selfAs<HXPhotoEditingController>();
  editor.delegate = selfAs<HXPhotoEditingController>();
  editor.surface = EditingView();
  if (auto naviBar = edit_naviBar()) editor.topBarHeight = naviBar->frame().size.height;
  if (auto nav = navigationController()) editor.naviHeight = nav->navigationBar()->frame().size.height;
  std::weak_ptr<HXPhotoEditingController> weak = selfAs<HXPhotoEditingController>();
  editor.setBarsHidden = [weak](bool hide) {
    if (auto self = weak.lock()) self->setBarsHidden(hide);
  };
  return editor;
}

void HXPhotoEditingController::showTextBarController(const std::shared_ptr<HXText>& text) {
  // Values 101 to 113 become colour numbers 1 to 13, for example 105 - 100 = 5. A missing or
  // invalid value passes 0.
  const auto color = subTypeInRange(HXPhotoEditTextColorAttributeName, 101, 113);
  HXTextBarPresenter::show(textBarEditor(), text, color ? int64_t(color - 100) : 0);
}

std::optional<Done> HXPhotoEditingController::hx_textBarController(HXTextBar& bar, const std::shared_ptr<HXText>& text) {
  HXTextBarPresenter::finish(textBarEditor(), bar, text);
  return done;
}

std::optional<Done> HXPhotoEditingController::hx_textBarControllerDidCancel(HXTextBar& bar) {
  HXTextBarPresenter::cancel(textBarEditor(), bar);
  return done;
}

std::optional<Done> HXPhotoEditingController::hx_textBarControllerDidReachMaximumLimit(HXTextBar&) {
  showInfoMessage(HXME_localizedStringForKey("_HXME_reachMaximumLimitTitle"));
  return done;
}
