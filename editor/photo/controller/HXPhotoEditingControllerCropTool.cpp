// The photo editing controller's crop tool: the clip toolbar over the editing view, its
// cancel, confirm, reset, rotate and ratio answers, and the fixed-size crop mode that answers
// through VNQMImageManager's crop callbacks instead of the delegate.
#include "editor/photo/controller/HXPhotoEditingController.h"

#include "editor/photo/bars/HXClipToolbar.h"
#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/VNScaleSizeModel.h"
#include "editor/photo/common/HXDecodeCGImage.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/controller/HXPhotoEdit.h"
#include "editor/photo/views/HXEditingView.h"
#include "editor/photo/views/HXSafeAreaMaskView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewAnimation.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPBaseOption.h"

namespace {
// Seconds. fade() and the closing animation in changeClipMenu share it, so an animated close takes
// the toolbar out of the view after 0.25 s.
constexpr double kClipFade = 0.25;
// The bar's height without the bottom inset, which is added on top: with an inset of 34 in a view
// 844 high, the bar is 78 high and starts at 766.
constexpr double kClipToolbarHeight = 44;

NSError cropError() { return NSError{"zeli.crop.error", -1, {}}; }

// Changes only the alpha, so the view stays in the tree. The block holds it weakly and does
// nothing if the view has gone.
void fade(const std::shared_ptr<UIView>& view, double alpha) {
  std::weak_ptr<UIView> weak = view;
  UIView::animateWithDuration(kClipFade, [weak, alpha] {
    if (auto v = weak.lock()) v->setAlpha(alpha);
  });
}

// Crop is the only tool and was opened by default: the clip toolbar's cancel and OK then end
// the whole edit.
bool cropIsTheWholeEdit(const HXPhotoEditingController& c) {
  // Both sets are compared whole, not tested for the crop bit: one more tool in either makes this
  // false, and the toolbar then closes just the crop tool. The 0 means that no default tool is
  // still waiting to open.
  return c.initSelectedOperationType() == 0 && c.operationType() == HXPhotoEditOperationTypeCrop &&
         c.defaultOperationType() == HXPhotoEditOperationTypeCrop;
}
}  // namespace

// Reads the controller's own option, so one left behind in VNQMImageManager doesn't switch this
// mode on.
bool HXPhotoEditingController::isFixedSizeCrop() const { return option_ && option_->hasCropSize(); }

std::shared_ptr<HXClipToolbar> HXPhotoEditingController::edit_clipping_toolBar() {
  auto editing = EditingView();
  if (!edit_clipping_toolBar_) {
    const UIEdgeInsets i = screenSafeAreaInsets();
    const CGRect bounds = view()->bounds();
    auto bar = std::make_shared<HXClipToolbar>(
        CGRectMake(0, bounds.size.height - (i.bottom + kClipToolbarHeight), bounds.size.width, i.bottom + kClipToolbarHeight));
    // Starts transparent, so that the first animated opening has something to fade in from.
    bar->setAlpha(0);
    auto self = selfAs<HXPhotoEditingController>();
    bar->setDelegate(self);
    bar->setDataSource(self);
    edit_clipping_toolBar_ = bar;
    // The mask is made together with the toolbar and only when some inset isn't 0. The view tree
    // owns it; the member is weak, so users must check it for null.
    if ((i.top != 0 || i.left != 0 || i.bottom != 0 || i.right != 0) && editing) {
      auto mask = std::make_shared<HXSafeAreaMaskView>(bounds);
      mask->setMaskRect(editing->frame());
      mask->setUserInteractionEnabled(false);
      view()->insertSubviewBelow(mask, editing);
      edit_clipping_safeAreaMaskView_ = mask;
    }
  }
  // This runs on every call, not just the first. Code that only needs the existing bar uses the
  // member instead, or it would switch reset off under the user.
  edit_clipping_toolBar_->setEnableReset(false);
  edit_clipping_toolBar_->setSelectAspectRatio(editing && editing->aspectRatioIndex() != 0);
  return edit_clipping_toolBar_;
}

// Both directions end in singlePressedWithAnimated, which toggles the navigation bar and edit
// toolbar instead of setting them. Calls must therefore alternate between opening and closing, or
// the bars end up the wrong way round.
void HXPhotoEditingController::changeClipMenu(bool show, bool animated) {
  auto editing = EditingView();
  auto tap = singleTapRecognizer();
  if (show) {
    if (editing) photoEditEnable(*editing, false);
    auto bar = edit_clipping_toolBar();
    view()->addSubview(bar);
    if (animated) fade(bar, 1);
    else bar->setAlpha(1);
    if (auto mask = edit_clipping_safeAreaMaskView()) mask->setShowMaskLayer(true);
    // With the tap left on, touching the picture would bring the hidden bars back while the clip
    // toolbar shows.
    if (tap) tap->setEnabled(false);
  } else {
    auto bar = edit_clipping_toolBar_;
    // Closing a tool that isn't open must stop here, before the toggle at the end hides bars that
    // should stay. The member is read because the getter would create a toolbar.
    if (!bar || !bar->superview()) return;
    if (editing) photoEditEnable(*editing, true);
    if (tap) tap->setEnabled(true);
    if (auto mask = edit_clipping_safeAreaMaskView()) mask->setShowMaskLayer(false);
    if (animated) {
      // The blocks own the bar, so it lives until the fade has ended and it can be removed.
      UIView::animateWithDuration(kClipFade, [bar] { bar->setAlpha(0); }, [bar](bool) { bar->removeFromSuperview(); });
    } else {
      bar->setAlpha(0);
      bar->removeFromSuperview();
    }
  }
  singlePressedWithAnimated(animated);
}

// ---- the fixed-size crop mode ----

void HXPhotoEditingController::configFixedSizeCrop() {
  auto editing = EditingView();
  if (!isFixedSizeCrop() || !editing) return;
  editing->setController(selfAs<HXPhotoEditingController>());
  const int32_t w = option_->cropWidth, h = option_->cropHeight;
  auto ratio = std::make_shared<VNScaleSizeModel>();
  // The size is reduced to lowest terms: 1920 by 1080 gives 16 and 9.
  ratio->setVn_aspectWidth(VNScaleSizeModel::aspectWidth(w, h));
  ratio->setVn_aspectHeight(VNScaleSizeModel::aspectHeight(w, h));
  ratio->setVn_aspectDelimiter(":");
  ratio->setVn_autoAspectRatio(false);
  editing->setExtraAspectRatioList({ratio});
  // Index 0 stands for no ratio, so 1 is the first entry of the list. The list must be set before
  // the index that points into it.
  editing->setAspectRatioIndex(1);
  editing->setFixedAspectRatio(true);
  edit_clipping_toolBar()->setSelectAspectRatio(true);
  if (auto toolbar = edit_toolBar()) toolbar->setHidden(true);
  changeClipMenu(true);
  editing->setClipping(true, true);
}

// Gives at most one answer per crop, because taking the outcome callbacks removes success and fail
// together. The editor itself stays open and still clipping.
void HXPhotoEditingController::finishFixedSizeCrop() {
  auto editing = EditingView();
  if (!editing) return;
  auto data = editing->photoEditData();
  if (!data) {
    // Without edit data there is nothing to render, so the failure is reported at once on the
    // calling thread, unlike the answers below.
    if (auto fail = VNQMImageManager::manager()->takeCropOutcomeCallbacks().fail) fail(cropError());
    return;
  }
  std::weak_ptr<HXPhotoEditingController> weak = selfAs<HXPhotoEditingController>();
  // No screen capture stands in for a failed render: that would hand a capture over as the crop.
  editing->createEditImage([weak, data = *data](std::shared_ptr<UIImage> rendered) {
    auto self = weak.lock();
    auto source = self ? self->editImage_ : nullptr;
    auto durations = self ? self->durations_ : std::nullopt;
    // The record is built off the main thread, and the callbacks run there too, so a receiver that
    // touches views must switch to the main queue itself.
    DispatchQueue::global()->async([rendered, source, durations, data] {
      const HXPhotoEdit edit(source, HXDecodedImage(rendered), durations, data);
      // Taken only after the render. Two quick OKs both render, but the later one finds the
      // callbacks gone and stays silent.
      auto callbacks = VNQMImageManager::manager()->takeCropOutcomeCallbacks();
      if (edit.editPreviewImage()) {
        if (callbacks.success) callbacks.success(edit.editPreviewImage());
      } else if (callbacks.fail) {
        callbacks.fail(cropError());
      }
    });
  }, false);
}

// ---- the clip toolbar's answers ----

void HXPhotoEditingController::closeClipTool() {
  auto editing = EditingView();
  changeClipMenu(false);
  // The ratio is read back from the view, since cancelling or confirming has just run on it.
  if (auto bar = edit_clipping_toolBar_) bar->setSelectAspectRatio(editing && editing->aspectRatioIndex() != 0);
  // Opens the next waiting default tool. With crop and draw as defaults, drawing starts here. It
  // must follow the close, which turns the edit gestures on again.
  configDefaultOperation();
  configUserGuide();
}

std::optional<Done> HXPhotoEditingController::hx_clipToolbarDidCancel(HXClipToolbar&) {
  auto editing = EditingView();
  if (!editing) return done;
  if (isFixedSizeCrop()) {
    // The cancel callback is read, not taken, so each further cancel calls it again. It receives
    // the controller, which doesn't close itself here.
    if (auto cancel = VNQMImageManager::manager()->cropCancelCallback()) cancel(selfAs<UIViewController>());
    return done;
  }
  if (cropIsTheWholeEdit(*this)) {
    cancelButtonClick();
    return done;
  }
  editing->cancelClipping(true);
  closeClipTool();
  return done;
}

std::optional<Done> HXPhotoEditingController::hx_clipToolbarDidFinish(HXClipToolbar&) {
  auto editing = EditingView();
  if (!editing) return done;
  if (isFixedSizeCrop()) {
    finishFixedSizeCrop();
    return done;
  }
  if (cropIsTheWholeEdit(*this)) {
    // Ends clipping without animation, because finishButtonClick renders right after it.
    editing->setClipping(false, false);
    finishButtonClick();
    return done;
  }
  editing->setClipping(false, true);
  closeClipTool();
  return done;
}

std::optional<Done> HXPhotoEditingController::hx_clipToolbarDidReset(HXClipToolbar& toolbar) {
  auto editing = EditingView();
  if (!editing) return done;
  // Only the fixed-size crop flows store the unedited picture; elsewhere one left by an
  // earlier flow would replace the user's photo.
  auto original = isFixedSizeCrop() ? VNQMImageManager::manager()->originalEditImage() : nullptr;
  // In this mode a turn replaces the picture itself, so resetting the crop alone wouldn't undo it.
  // Clipping is closed around the swap and opened again at the end.
  if (original) {
    editing->setImage(original, {});
    editing->setClipping(false);
  }
  editing->reset();
  toolbar.setEnableReset(editing->canReset());
  toolbar.setSelectAspectRatio(false);
  if (original) editing->setClipping(true, true);
  return done;
}

std::optional<Done> HXPhotoEditingController::hx_clipToolbarDidRotate(HXClipToolbar& toolbar) {
  if (auto editing = EditingView()) {
    editing->rotate();
    toolbar.setEnableReset(editing->canReset());
  }
  return done;
}

std::optional<Done> HXPhotoEditingController::hx_clipToolbarDidAspectRatio(HXClipToolbar& toolbar) {
  auto editing = EditingView();
  if (!editing) return done;
  // The button works as a switch: a chosen ratio is cleared straight away, and only without one
  // does the sheet open.
  if (toolbar.selectAspectRatio()) {
    toolbar.setSelectAspectRatio(false);
    editing->setAspectRatioIndex(0);
    return done;
  }
  showAspectRatioSheet(toolbar);
  return done;
}

// The caller has already checked that the editing view exists. The sheet outlives this call, so
// its actions hold the view and the toolbar weakly.
void HXPhotoEditingController::showAspectRatioSheet(HXClipToolbar& toolbar) {
  auto editing = EditingView();
  auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, std::nullopt, UIAlertControllerStyle::ActionSheet);
  std::weak_ptr<HXEditingView> weakEditing = editing;
  std::weak_ptr<HXClipToolbar> weakBar = toolbar.selfAs<HXClipToolbar>();
  auto choose = [weakEditing, weakBar](bool selected, uint64_t index) {
    return [weakEditing, weakBar, selected, index](UIAlertAction&) {
      if (auto bar = weakBar.lock()) bar->setSelectAspectRatio(selected);
      if (auto e = weakEditing.lock()) e->setAspectRatioIndex(index);
    };
  };
  // Cancel also sets index 0, leaving the crop free of a ratio.
  sheet->addAction(UIAlertAction::actionWithTitle(HXME_localizedStringForKey("_HXME_cancelButtonTitle"),
                                                  UIAlertActionStyle::Cancel, choose(false, 0)));
  const auto descs = editing->aspectRatioDescs().value_or(std::vector<std::string>{});
  // Row i selects ratio i + 1, since 0 means none: the third description, at i = 2, sets index 3.
  for (size_t i = 0; i < descs.size(); ++i)
    sheet->addAction(UIAlertAction::actionWithTitle(HXME_localizedStringForKey(descs[i], descs[i]),
                                                    UIAlertActionStyle::Default, choose(true, i + 1)));
  // On a pad UIKit shows an action sheet as a popover, which needs an anchor. The rectangle is in
  // the toolbar's coordinates, matching the source view.
  if (UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad) {
    sheet->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    auto popover = sheet->popoverPresentationController();
    popover->setSourceView(toolbar.selfAs<UIView>());
    popover->setSourceRect(toolbar.clickViewRect());
  }
  presentViewController(sheet, true);
}

std::optional<bool> HXPhotoEditingController::hx_clipToolbarCanRotate(HXClipToolbar&) {
  return operationBOOLForKey(HXPhotoEditCropCanRotateAttributeName);
}

std::optional<bool> HXPhotoEditingController::hx_clipToolbarCanAspectRatio(HXClipToolbar&) {
  // The fixed-size mode wins over the attribute, so its single ratio can't be changed.
  return !isFixedSizeCrop() && operationBOOLForKey(HXPhotoEditCropCanAspectRatioAttributeName);
}

// ---- the editing view while clipping ----

void HXPhotoEditingController::hx_EditingViewWillBeginEditing(HXEditingView&) {
  if (edit_clipping_toolBar_) fade(edit_clipping_toolBar_, 0);
  if (auto mask = edit_clipping_safeAreaMaskView()) mask->setShowMaskLayer(false);
}

void HXPhotoEditingController::hx_EditingViewDidEndEditing(HXEditingView& view) {
  if (edit_clipping_toolBar_) {
    fade(edit_clipping_toolBar_, 1);
    // The gesture may have changed the crop, so whether there is something to reset is asked
    // again.
    edit_clipping_toolBar_->setEnableReset(view.canReset());
  }
  if (auto mask = edit_clipping_safeAreaMaskView()) mask->setShowMaskLayer(true);
}

std::optional<Done> HXPhotoEditingController::hx_EditingViewDidAppearClip(HXEditingView& view) {
  // Opening the toolbar switched reset off; once clipping has appeared, the view's real state
  // replaces that.
  if (edit_clipping_toolBar_) edit_clipping_toolBar_->setEnableReset(view.canReset());
  return done;
}
