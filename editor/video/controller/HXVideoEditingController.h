#pragma once
// The video editor's screen: the editing view over the whole view, its own top bar with
// cancel and OK over the navigation bar, and the edit toolbar. It opens the tools the caller
// asked for first (trimming before any other), switches tools as the toolbar reports, hides
// its bars while the user draws and shows them a second after the last stroke, edits text
// stickers through the text bar and the sound through the audio track bar, trims with the
// clip menu, and on OK renders the edit and reports an HXVideoEdit (or nothing when nothing
// was edited). The caller sets the attributes, the tools and the video before the view loads,
// and presents it in a navigation controller. Main thread only; the view tree owns the views,
// the controller points at them weakly (the filter bar and the clip tool bar it keeps).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "editor/photo/bars/HXEditToolbarDelegate.h"
#include "editor/photo/common/HXDispatchAfterCancelable.h"
#include "editor/photo/controller/HXBaseEditingController.h"
#include "editor/photo/controller/HXStickerBarPresenter.h"
#include "editor/photo/controller/HXTextBarPresenter.h"
#include "editor/photo/filters/YRFilterBarDataSource.h"
#include "editor/photo/filters/YRFilterBarDelegate.h"
#include "editor/photo/stickers/HXStickerBarDelegate.h"
#include "editor/photo/stickers/HXTextBarDelegate.h"
#include "editor/photo/views/HXPhotoEditDelegate.h"
#include "editor/video/HXAudioTrackBarDelegate.h"
#include "editor/video/HXVideoClipToolbarDelegate.h"
#include "editor/video/HXVideoEditingPlayerDelegate.h"
#include "editor/video/HXVideoEditingViewData.h"
#include "editor/video/controller/HXVideoEditOperationType.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"

class AVAsset;
class HXAudioTrackBar;
class HXEditToolbar;
class HXText;
class HXTextBar;
class HXVideoClipToolbar;
class HXVideoEdit;
class HXVideoEditingControllerDelegate;
class HXVideoEditingView;
class UIImage;
class UITapGestureRecognizer;
class YRFilterBar;

class HXVideoEditingController : public HXBaseEditingController,
                                 public HXEditToolbarDelegate,
                                 public HXTextBarDelegate,
                                 public HXStickerBarDelegate,
                                 public HXPhotoEditDelegate,
                                 public HXVideoEditingPlayerDelegate,
                                 public HXAudioTrackBarDelegate,
                                 public HXVideoClipToolbarDelegate,
                                 public UIGestureRecognizerDelegate,
                                 public YRFilterBarDelegate,
                                 public YRFilterBarDataSource {
 public:
  // The text bar is found among the view's subviews by this tag.
  static constexpr int64_t kTextBarTag = HXTextBarPresenter::kTextBarTag;

  // init: portrait; every tool allowed; trims of at least 1 s.
  static std::shared_ptr<HXVideoEditingController> init() { return initWithOrientation(1); }
  static std::shared_ptr<HXVideoEditingController> initWithOrientation(int64_t orientation);
  ~HXVideoEditingController() override;

  // ---- set before the view loads ----
  // A file URL (or a path): its asset.
  void setVideoURL(const std::string& url, const std::shared_ptr<UIImage>& placeholderImage);
  void setVideoAsset(const std::shared_ptr<AVAsset>& asset, const std::shared_ptr<UIImage>& placeholderImage);
  // The edit's asset, its preview as placeholder and its state to restore.
  void setVideoEdit(const std::shared_ptr<HXVideoEdit>& edit);
  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  const std::shared_ptr<UIImage>& placeholderImage() const { return placeholderImage_; }
  HXVideoEditOperationType operationType() const { return operationType_; }
  void setOperationType(HXVideoEditOperationType type) { operationType_ = type; }
  HXVideoEditOperationType defaultOperationType() const { return defaultOperationType_; }
  // Also the tools still to open (initSelectedOperationType).
  void setDefaultOperationType(HXVideoEditOperationType type);
  HXVideoEditOperationType initSelectedOperationType() const { return initSelectedOperationType_; }
  const HXVideoEditAttributes& operationAttrs() const { return operationAttrs_; }
  void setOperationAttrs(HXVideoEditAttributes attrs) { operationAttrs_ = std::move(attrs); }
  std::shared_ptr<HXVideoEditingControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXVideoEditingControllerDelegate>& d) { delegate_ = d; }
  double minClippingDuration() const { return minClippingDuration_; }
  // Takes values above 0.999 only.
  void setMinClippingDuration(double seconds);
  const std::optional<HXVideoEditingViewPhotoEditData>& editData() const { return editData_; }

  // ---- typed reads of the attributes; a wrong type is reported and reads as nothing ----
  HXVideoEditOperationSubType operationSubTypeForKey(const std::string& key) const;
  bool operationBOOLForKey(const std::string& key) const;
  // The rate outside 0.5 to 2 reads 1; an absent rate or minimum reads 1, other keys 0.
  double operationDoubleForKey(const std::string& key) const;
  // The sticker tabs of a list.
  std::optional<std::vector<std::shared_ptr<HXStickerContent>>> operationArrayForKey(const std::string& key) const;
  // The URLs of a list; an entry that is no URL is reported and skipped.
  std::optional<std::vector<std::string>> operationArrayURLForKey(const std::string& key) const;

  // ---- the views ----
  std::shared_ptr<HXVideoEditingView> videoEditingView() const { return videoEditingView_.lock(); }
  std::shared_ptr<UIView> edit_naviBar() const { return edit_naviBar_.lock(); }
  std::shared_ptr<HXEditToolbar> edit_toolBar() const { return edit_toolBar_.lock(); }
  const std::shared_ptr<YRFilterBar>& edit_filter_toolBar() const { return edit_filter_toolBar_; }
  const std::shared_ptr<HXVideoClipToolbar>& edit_clipping_toolBar() const { return edit_clipping_toolBar_; }
  std::shared_ptr<UITapGestureRecognizer> singleTapRecognizer() const { return singleTapRecognizer_.lock(); }
  // The text bar, the audio track bar, while it shows.
  std::shared_ptr<HXTextBar> textBar();
  std::shared_ptr<HXAudioTrackBar> audioTrackBar() const { return audioTrackBar_.lock(); }
  bool isHideNaviBar() const { return isHideNaviBar_; }
  const HXDelayedBlockHandle& delayCancelBlock() const { return delayCancelBlock_; }

  // ---- actions ----
  void cancelButtonClick();
  void finishButtonClick();
  void singlePressed();
  // Shows or hides both bars as isHideNaviBar says, and closes the panels.
  void changedBarStateWithAnimated(bool animated);
  // Slides the sticker bar up from the bottom, or down, keeping its cache, and drops it.
  void changeStickerMenu(bool show, bool animated);
  std::shared_ptr<HXStickerBar> edit_sticker_toolBar() const { return stickerMenu_->bar(); }
  // The last sticker bar's tabs and stickers, for the next one.
  const std::optional<YRStickerDisplayCache>& stickerBarCacheResource() const { return stickerMenu_->cacheResource(); }
  void changeFilterMenu(bool show, bool animated);
  void changeClipMenu(bool show, bool animated);
  void showTextBarController(const std::shared_ptr<HXText>& text);
  void showAudioTrackBar();
  void configUserGuide();
  // Opens the first default tool still to open; trimming lets one more follow it.
  void configDefaultOperation();

  // ---- HXEditToolbarDelegate ----
  void hx_editToolbarMainDidSelectAtIndex(HXEditToolbar& toolbar, uint64_t index) override;
  void hx_editToolbarSubDidRevokeAtIndex(HXEditToolbar& toolbar, uint64_t index) override;
  void hx_editToolbarSubDidSelectAtIndex(HXEditToolbar&, const NSIndexPath&) override {}
  bool hx_editToolbarCanRevokeAtIndex(HXEditToolbar& toolbar, uint64_t index) override;
  void hx_editToolbarDrawColorDidChange(HXEditToolbar& toolbar, const UIColor& color) override;
  void hx_editToolbarDrawBrushDidChange(HXEditToolbar& toolbar, const std::shared_ptr<HXBrush>& brush) override;
  std::optional<Done> hx_editToolbarRateDidChange(HXEditToolbar& toolbar, float rate) override;

  // ---- HXPhotoEditDelegate ----
  std::optional<Done> hx_photoEditDrawBegan() override;
  std::optional<Done> hx_photoEditDrawEnded() override;
  std::optional<Done> hx_photoEditStickerDidSelectViewIsActive(bool isActive) override;
  std::optional<Done> hx_photoEditStickerMovingBegan() override;
  std::optional<Done> hx_photoEditStickerMovingEnded() override;
  std::optional<Done> hx_photoEditSplashBegan() override;
  std::optional<Done> hx_photoEditSplashEnded() override;

  // ---- HXVideoEditingPlayerDelegate ----
  std::optional<Done> hx_videoEditingViewFailedToPrepare(HXVideoEditingView&, const NSError& error) override;

  // ---- HXTextBarDelegate ----
  std::optional<Done> hx_textBarController(HXTextBar& bar, const std::shared_ptr<HXText>& text) override;
  std::optional<Done> hx_textBarControllerDidCancel(HXTextBar& bar) override;
  std::optional<Done> hx_textBarControllerDidReachMaximumLimit(HXTextBar& bar) override;

  // ---- HXStickerBarDelegate: the picture becomes a sticker and the bars toggle ----
  std::optional<Done> hx_stickerBar(HXStickerBar& bar, const std::shared_ptr<UIImage>& image) override;

  // ---- HXAudioTrackBarDelegate ----
  std::optional<Done> hx_audioTrackBar(HXAudioTrackBar& bar, const std::vector<std::shared_ptr<HXAudioItem>>& items) override;
  std::optional<Done> hx_audioTrackBarDidCancel(HXAudioTrackBar& bar) override;

  // ---- HXVideoClipToolbarDelegate ----
  std::optional<Done> hx_videoClipToolbarDidCancel(HXVideoClipToolbar&) override;
  std::optional<Done> hx_videoClipToolbarDidFinish(HXVideoClipToolbar&) override;

  // ---- YRFilterBarDelegate, YRFilterBarDataSource ----
  std::optional<Done> yr_filterBar(YRFilterBar& bar, const std::shared_ptr<UIImage>& image,
                                   HXFilterEffectType type) override;
  std::optional<std::shared_ptr<UIImage>> yr_async_filterBarImageForEffectType(HXFilterEffectType type) override;
  std::optional<std::string> yr_filterBarNameForEffectType(HXFilterEffectType type) override;

  // ---- UIGestureRecognizerDelegate: the tap counts only on the editing view ----
  std::optional<bool> gestureRecognizer(UIGestureRecognizer& recognizer, UITouch& touch) override;
  using UIGestureRecognizerDelegate::gestureRecognizer;

  void viewWillLayoutSubviews() override;
  void viewDidLayoutSubviews() override;

 protected:
  HXVideoEditingController() = default;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  // The editing view, the top bar, the tool bar and the default tool, in that order.
  void buildEditor();
  void configEditingView();
  void configCustomNaviBar();
  void configBottomToolBar();
  bool isClipOnly() const;
  void closeClipMenuAndGoOn();
  void setBarsHidden(bool hide);
  // What the text tool needs of this editor.
  HXTextBarPresenter::Editor textBarEditor();
  void toggleBars();
  void strokeEnded(uint64_t toolbarIndex, bool canUndo);
  void slideBar(const std::shared_ptr<UIView>& bar, bool show, bool animated, std::function<void()> closed);
  uint64_t subTypeInRange(const char* key, uint64_t first, uint64_t last) const;
  void report(const std::string& message) const;
  double bottomInset();
  double topBarHeight();

  std::shared_ptr<AVAsset> asset_;
  std::shared_ptr<UIImage> placeholderImage_;
  HXVideoEditOperationType operationType_ = HXVideoEditOperationTypeAll;
  HXVideoEditOperationType defaultOperationType_ = 0;
  HXVideoEditOperationType initSelectedOperationType_ = 0;
  HXVideoEditAttributes operationAttrs_;
  std::weak_ptr<HXVideoEditingControllerDelegate> delegate_;
  double minClippingDuration_ = 1.0;
  std::optional<HXVideoEditingViewPhotoEditData> editData_;
  bool isHideNaviBar_ = false;
  HXDelayedBlockHandle delayCancelBlock_;
  std::weak_ptr<HXVideoEditingView> videoEditingView_;
  std::weak_ptr<UIView> edit_naviBar_;
  std::weak_ptr<UIView> edit_naviStrip_;
  std::weak_ptr<HXEditToolbar> edit_toolBar_;
  std::weak_ptr<UITapGestureRecognizer> singleTapRecognizer_;
  std::weak_ptr<HXAudioTrackBar> audioTrackBar_;
  std::shared_ptr<YRFilterBar> edit_filter_toolBar_;
  const std::shared_ptr<HXStickerBarPresenter> stickerMenu_ = std::make_shared<HXStickerBarPresenter>();
  std::shared_ptr<HXVideoClipToolbar> edit_clipping_toolBar_;
  mutable std::mutex filterSmallImageMutex_;
  std::shared_ptr<UIImage> filterSmallImage_;  // guarded by filterSmallImageMutex_
};
