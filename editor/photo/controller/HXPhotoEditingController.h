#pragma once
// The photo editor's screen: the editing view over the whole view, a custom navigation bar
// with cancel and OK, and the edit toolbar. It opens the tools the caller asked for first,
// switches tools as the toolbar reports, hides its bars while the user draws and shows them
// again a second after the last stroke, edits text stickers through the text bar, crops and
// turns through the clip toolbar, and reports the finished edit (an HXPhotoEdit) or a cancel
// to its delegate. With an option asking for a crop size it is the fixed-size crop: straight
// into the crop tool at that ratio, answering through VNQMImageManager's crop callbacks. The caller sets the attributes, the tool set and then
// the picture before the view loads, and pushes it in a navigation controller. Main thread
// only; the view tree owns the views, the controller points at them weakly.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/bars/HXClipToolbarDelegate.h"
#include "editor/photo/bars/HXEditToolbarDataSource.h"
#include "editor/photo/bars/HXEditToolbarDelegate.h"
#include "editor/photo/common/HXDispatchAfterCancelable.h"
#include "editor/photo/controller/HXBaseEditingController.h"
#include "editor/photo/controller/HXPhotoEditOperationType.h"
#include "editor/photo/controller/HXStickerBarPresenter.h"
#include "editor/photo/controller/HXTextBarPresenter.h"
#include "editor/photo/filters/YRFilterBarDataSource.h"
#include "editor/photo/filters/YRFilterBarDelegate.h"
#include "editor/photo/stickers/HXStickerBarDelegate.h"
#include "editor/photo/stickers/HXTextBarDelegate.h"
#include "editor/photo/views/HXEditingViewControllerLink.h"
#include "editor/photo/views/HXEditingViewData.h"
#include "editor/photo/views/HXEditingViewDelegate.h"
#include "editor/photo/views/HXPhotoEditDelegate.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"

class HXClipToolbar;
class HXEditToolbar;
class HXEditingView;
class HXPhotoEdit;
class HXPhotoEditingControllerDelegate;
class HXText;
class HXSafeAreaMaskView;
class HXTextBar;
class UIImage;
class UITapGestureRecognizer;
class YRFilterBar;
struct ZPBaseOption;

class HXPhotoEditingController : public HXBaseEditingController,
                                 public HXEditToolbarDelegate,
                                 public HXClipToolbarDelegate,
                                 public HXEditToolbarDataSource,
                                 public HXTextBarDelegate,
                                 public HXStickerBarDelegate,
                                 public HXPhotoEditDelegate,
                                 public HXEditingViewDelegate,
                                 public HXEditingViewControllerLink,
                                 public UIGestureRecognizerDelegate,
                                 public YRFilterBarDelegate,
                                 public YRFilterBarDataSource {
 public:
  // The text bar is found among the view's subviews by this tag.
  static constexpr int64_t kTextBarTag = HXTextBarPresenter::kTextBarTag;

  // init: portrait; every tool allowed.
  static std::shared_ptr<HXPhotoEditingController> init() { return initWithOrientation(1); }
  static std::shared_ptr<HXPhotoEditingController> initWithOrientation(int64_t orientation);
  ~HXPhotoEditingController() override;

  // ---- set before the view loads ----
  std::shared_ptr<UIImage> editImage() const { return editImage_; }
  void setEditImage(const std::shared_ptr<UIImage>& image) { setEditImage(image, std::nullopt); }
  // A still picture is decoded here; an animated one is kept and drops the splash tool.
  void setEditImage(const std::shared_ptr<UIImage>& image, const std::optional<std::vector<double>>& durations);
  // Continues an earlier edit: its source picture and durations, and its edit state.
  void setPhotoEdit(const std::shared_ptr<HXPhotoEdit>& photoEdit);
  const std::optional<std::vector<double>>& durations() const { return durations_; }
  HXPhotoEditOperationType operationType() const { return operationType_; }
  void setOperationType(HXPhotoEditOperationType type) { operationType_ = type; }
  HXPhotoEditOperationType defaultOperationType() const { return defaultOperationType_; }
  // Also the tools still to open (initSelectedOperationType).
  void setDefaultOperationType(HXPhotoEditOperationType type);
  HXPhotoEditOperationType initSelectedOperationType() const { return initSelectedOperationType_; }
  void setInitSelectedOperationType(HXPhotoEditOperationType type) { initSelectedOperationType_ = type; }
  const HXPhotoEditAttributes& operationAttrs() const { return operationAttrs_; }
  void setOperationAttrs(HXPhotoEditAttributes attrs) { operationAttrs_ = std::move(attrs); }
  std::shared_ptr<HXPhotoEditingControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXPhotoEditingControllerDelegate>& d) { delegate_ = d; }
  double naviHeight() const { return naviHeight_; }
  void setNaviHeight(double h) { naviHeight_ = h; }
  const std::shared_ptr<ZPBaseOption>& option() const { return option_; }
  void setOption(std::shared_ptr<ZPBaseOption> option) { option_ = std::move(option); }
  // The edit state applied when the view loads, then dropped.
  const std::optional<HXEditingViewPhotoEditData>& editData() const { return editData_; }
  void setEditData(std::optional<HXEditingViewPhotoEditData> data) { editData_ = std::move(data); }

  // ---- typed reads of the attributes (a wrong type fails an assertion) ----
  // A number's whole value, else 0.
  HXPhotoEditOperationSubType operationSubTypeForKey(const std::string& key) const;
  // The list when the key holds one of that kind, else none.
  template <class List>
  std::optional<List> operationArrayForKey(const std::string& key) const;
  // A number read as a flag; absent: YES for the two crop permissions, else NO.
  bool operationBOOLForKey(const std::string& key) const;

  // ---- the views ----
  std::shared_ptr<HXEditingView> EditingView() const { return EditingView_.lock(); }
  std::shared_ptr<UIView> edit_naviBar() const { return edit_naviBar_.lock(); }
  std::shared_ptr<HXEditToolbar> edit_toolBar() const { return edit_toolBar_.lock(); }
  std::shared_ptr<UITapGestureRecognizer> singleTapRecognizer() const { return singleTapRecognizer_.lock(); }
  // The text bar while text is edited.
  std::shared_ptr<HXTextBar> textBar();
  bool isHideNaviBar() const { return isHideNaviBar_; }
  void setIsHideNaviBar(bool hide) { isHideNaviBar_ = hide; }
  const HXDelayedBlockHandle& delayCancelBlock() const { return delayCancelBlock_; }

  // ---- actions ----
  void cancelButtonClick();
  // Renders the edit under the HUD, builds the record on a global queue and reports it (nil
  // when nothing was edited) to the delegate on the main queue.
  void finishButtonClick();
  void singlePressed() { singlePressedWithAnimated(true); }
  // Toggles the bars unless a stroke is under way.
  void singlePressedWithAnimated(bool animated);
  void changedBarState() { changedBarStateWithAnimated(true); }
  // Shows or hides both bars as isHideNaviBar says, and closes the panels.
  void changedBarStateWithAnimated(bool animated);
  // Slides the sticker bar up from the bottom, or down, keeping its cache, and drops it.
  void changeStickerMenu(bool show, bool animated);
  std::shared_ptr<HXStickerBar> edit_sticker_toolBar() const { return stickerMenu_->bar(); }
  // The last sticker bar's tabs and stickers, for the next one.
  const std::optional<YRStickerDisplayCache>& stickerBarCacheResource() const { return stickerMenu_->cacheResource(); }
  // Slides the filter bar up from the bottom, or down and drops it.
  void changeFilterMenu(bool show, bool animated);
  std::shared_ptr<YRFilterBar> edit_filter_toolBar() const { return edit_filter_toolBar_; }
  // The picture's small copy the thumbnails are made from (made on the bar's queue).
  std::shared_ptr<UIImage> filterSmallImage() const;
  // Opens the full-screen text bar on `text`, or on new text when null; nothing while it shows.
  void showTextBarController(const std::shared_ptr<HXText>& text);
  void configUserGuide();
  // Opens the first of the default tools still to open (the crop tool before any other).
  void configDefaultOperation();

  // ---- HXEditingViewControllerLink ----
  void refreshViewController(const std::shared_ptr<UIImage>& image) override;

  // ---- HXEditToolbarDelegate ----
  void hx_editToolbarMainDidSelectAtIndex(HXEditToolbar& toolbar, uint64_t index) override;
  void hx_editToolbarSubDidRevokeAtIndex(HXEditToolbar& toolbar, uint64_t index) override;
  void hx_editToolbarSubDidSelectAtIndex(HXEditToolbar& toolbar, const NSIndexPath& indexPath) override;
  bool hx_editToolbarCanRevokeAtIndex(HXEditToolbar& toolbar, uint64_t index) override;
  void hx_editToolbarDrawColorDidChange(HXEditToolbar& toolbar, const UIColor& color) override;
  void hx_editToolbarDrawBrushDidChange(HXEditToolbar& toolbar, const std::shared_ptr<HXBrush>& brush) override;

  // ---- HXPhotoEditDelegate ----
  std::optional<Done> hx_photoEditDrawBegan() override;
  std::optional<Done> hx_photoEditDrawEnded() override;
  std::optional<Done> hx_photoEditStickerDidSelectViewIsActive(bool isActive) override;
  std::optional<Done> hx_photoEditStickerMovingBegan() override;
  std::optional<Done> hx_photoEditStickerMovingEnded() override;
  std::optional<Done> hx_photoEditSplashBegan() override;
  std::optional<Done> hx_photoEditSplashEnded() override;

  // ---- the crop tool (HXPhotoEditingControllerCropTool.cpp) ----
  // Fixed-size crop mode: the option asks for a crop width and height above 0.
  bool isFixedSizeCrop() const;
  // Made on first use (with the safe-area mask); every call also sets enableReset NO and
  // selectAspectRatio to whether the editing view has a ratio.
  std::shared_ptr<HXClipToolbar> edit_clipping_toolBar();
  std::shared_ptr<HXSafeAreaMaskView> edit_clipping_safeAreaMaskView() const { return edit_clipping_safeAreaMaskView_.lock(); }
  void changeClipMenu(bool show) { changeClipMenu(show, true); }
  // Opens (edit gestures and the tap off, the bars hidden) or closes the clip toolbar.
  void changeClipMenu(bool show, bool animated);
  std::optional<Done> hx_clipToolbarDidCancel(HXClipToolbar& toolbar) override;
  std::optional<Done> hx_clipToolbarDidFinish(HXClipToolbar& toolbar) override;
  std::optional<Done> hx_clipToolbarDidReset(HXClipToolbar& toolbar) override;
  std::optional<Done> hx_clipToolbarDidRotate(HXClipToolbar& toolbar) override;
  std::optional<Done> hx_clipToolbarDidAspectRatio(HXClipToolbar& toolbar) override;
  std::optional<bool> hx_clipToolbarCanRotate(HXClipToolbar& toolbar) override;
  std::optional<bool> hx_clipToolbarCanAspectRatio(HXClipToolbar& toolbar) override;
  // ---- HXEditingViewDelegate: the crop gestures fade the clip toolbar ----
  void hx_EditingViewWillBeginEditing(HXEditingView& view) override;
  void hx_EditingViewDidEndEditing(HXEditingView& view) override;
  std::optional<Done> hx_EditingViewDidAppearClip(HXEditingView& view) override;

  // ---- HXTextBarDelegate ----
  std::optional<Done> hx_textBarController(HXTextBar& bar, const std::shared_ptr<HXText>& text) override;
  std::optional<Done> hx_textBarControllerDidCancel(HXTextBar& bar) override;
  std::optional<Done> hx_textBarControllerDidReachMaximumLimit(HXTextBar& bar) override;

  // ---- HXStickerBarDelegate: the picture becomes a sticker and the bars toggle ----
  std::optional<Done> hx_stickerBar(HXStickerBar& bar, const std::shared_ptr<UIImage>& image) override;

  // ---- YRFilterBarDelegate, YRFilterBarDataSource ----
  std::optional<Done> yr_filterBar(YRFilterBar& bar, const std::shared_ptr<UIImage>& image,
                                   HXFilterEffectType type) override;
  std::optional<std::shared_ptr<UIImage>> yr_async_filterBarImageForEffectType(HXFilterEffectType type) override;
  std::optional<std::string> yr_filterBarNameForEffectType(HXFilterEffectType type) override;

  // ---- UIGestureRecognizerDelegate: the tap counts only on the picture ----
  std::optional<bool> gestureRecognizer(UIGestureRecognizer& recognizer, UITouch& touch) override;
  using UIGestureRecognizerDelegate::gestureRecognizer;

  void viewDidLayoutSubviews() override;

 protected:
  HXPhotoEditingController() = default;
  void viewDidLoad() override;

 private:
  void cleanHXPhotoEditSubViews();
  void configScrollView();
  void configCustomNaviBar();
  void configBottomToolBar();
  void preloadBrushImages(const CGSize& canvasSize);
  // A stroke ended: its tool's undo is offered and the bars come back a second later.
  void strokeEnded(uint64_t toolbarIndex, bool canUndo);
  void setBarsHidden(bool hide);
  // What the text tool needs of this editor.
  HXTextBarPresenter::Editor textBarEditor();
  uint64_t subTypeInRange(const char* key, uint64_t first, uint64_t last) const;
  void assertType(const std::string& key, const char* type) const;
  // The crop tool's parts (HXPhotoEditingControllerCropTool.cpp).
  void configFixedSizeCrop();
  void finishFixedSizeCrop();
  void closeClipTool();
  void showAspectRatioSheet(HXClipToolbar& toolbar);

  std::weak_ptr<HXEditingView> EditingView_;
  std::weak_ptr<UIView> edit_naviBar_;
  std::weak_ptr<HXEditToolbar> edit_toolBar_;
  std::weak_ptr<UITapGestureRecognizer> singleTapRecognizer_;
  bool isHideNaviBar_ = false;
  std::shared_ptr<UIImage> editImage_;
  HXPhotoEditOperationType operationType_ = HXPhotoEditOperationTypeAll;
  HXPhotoEditOperationType defaultOperationType_ = 0;
  HXPhotoEditAttributes operationAttrs_;
  std::weak_ptr<HXPhotoEditingControllerDelegate> delegate_;
  double naviHeight_ = 0;
  std::shared_ptr<ZPBaseOption> option_;
  HXPhotoEditOperationType initSelectedOperationType_ = 0;
  HXDelayedBlockHandle delayCancelBlock_;
  std::optional<std::vector<double>> durations_;
  std::optional<HXEditingViewPhotoEditData> editData_;
  std::shared_ptr<YRFilterBar> edit_filter_toolBar_;
  const std::shared_ptr<HXStickerBarPresenter> stickerMenu_ = std::make_shared<HXStickerBarPresenter>();
  std::shared_ptr<HXClipToolbar> edit_clipping_toolBar_;  // kept while out of the view
  std::weak_ptr<HXSafeAreaMaskView> edit_clipping_safeAreaMaskView_;
  mutable std::mutex filterSmallImageMutex_;
  std::shared_ptr<UIImage> filterSmallImage_;  // guarded by filterSmallImageMutex_
};

template <class List>
std::optional<List> HXPhotoEditingController::operationArrayForKey(const std::string& key) const {
  auto it = operationAttrs_.find(key);
  if (it == operationAttrs_.end()) return std::nullopt;
  if (const auto* list = std::get_if<List>(&it->second)) return *list;
  assertType(key, "NSArray");
  return std::nullopt;
}
