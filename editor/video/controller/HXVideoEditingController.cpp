/*
 * Drives the video editing screen: it takes an asset or an earlier edit, lays a navigation bar and
 * a toolbar over the editing view, and hands the result to its delegate. The asset, the attributes
 * and the preselected tools have to be set before the views are built, since buildEditor reads
 * them while it creates the editing view, then the bars, and then opens the first tool. Taps on
 * the toolbar switch modes on the editing view or slide in a menu, and events from that view come
 * back here to hide or show the bars. Bar visibility lives in one flag, and applying it also
 * closes the sticker and filter menus, so a menu is opened after the flag changes. Finishing
 * exports the video and reports an edit, while cancelling reports without one. Callbacks that run
 * later hold the controller weakly and do nothing once it is gone.
 */
#include "editor/video/controller/HXVideoEditingController.h"

#include <cmath>

#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/NSObjectHXTipsGuideView.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/controller/HXTextBarPresenter.h"
#include "editor/photo/filters/HXFilterEffectType.h"
#include "editor/photo/filters/YRFilterBar.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/stickers/HXText.h"
#include "editor/photo/stickers/HXTextBar.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "editor/video/AVAssetHXAssetDegress.h"
#include "editor/video/HXAudioItem.h"
#include "editor/video/HXAudioTrackBar.h"
#include "editor/video/HXVideoClipToolbar.h"
#include "editor/video/HXVideoEdit.h"
#include "editor/video/HXVideoEditingView.h"
#include "editor/video/controller/HXVideoEditingControllerDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/TextLayout.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AVURLAsset.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UITextStyle.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UIViewAnimation.h"

// Translates operation bits into toolbar bits through the HXVideoEditToolBits table. Bits without
// a row in that table are dropped, and 0 gives an empty toolbar type.
HXEditToolbarType HXEditToolbarTypeForVideoOperation(HXVideoEditOperationType operations) {
  HXEditToolbarType type = 0;
  for (const auto& bit : HXVideoEditToolBits)
    if (operations & bit.operation) type |= bit.toolbar;
  return type;
}

namespace {
// In seconds; shared by the fades and slides of the bars, so that menus and bars that change
// together also end together.
constexpr double kBarAnimation = 0.25;
constexpr double kStripHeight = 44;
// Brush sub-types 50 to 56 as (brush kind, stamp set).
constexpr uint64_t kBrushes[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}};

// The other apps get the sound back when the editor stops playing.
void releaseAudioSession() { AVAudioSession::sharedInstance().setActive(false); }
}  // namespace

// Starts with every operation enabled and a one second minimum. Callers narrow these before the
// view loads, because the toolbar is built from operationType_.
std::shared_ptr<HXVideoEditingController> HXVideoEditingController::initWithOrientation(int64_t orientation) {
  std::shared_ptr<HXVideoEditingController> controller(new HXVideoEditingController());
  controller->initBase(orientation);
  controller->operationType_ = HXVideoEditOperationTypeAll;
  controller->minClippingDuration_ = 1.0;
  return controller;
}

// Drops the pending bar reappearance that strokeEnded may have scheduled, so no timer outlives the
// controller.
HXVideoEditingController::~HXVideoEditingController() { HXCancelDispatchAfter(delayCancelBlock_); }

void HXVideoEditingController::setVideoURL(const std::string& url, const std::shared_ptr<UIImage>& placeholderImage) {
  auto asset = AVURLAsset::URLAssetWithURL(url);
  asset->loadSynchronously();  // a file that cannot be read fails to prepare and is reported then
  setVideoAsset(asset, placeholderImage);
}

// Stores the pair without touching any view. configEditingView passes both on when it builds the
// editing view, so a later call does not replace the video already on screen.
void HXVideoEditingController::setVideoAsset(const std::shared_ptr<AVAsset>& asset,
                                             const std::shared_ptr<UIImage>& placeholderImage) {
  asset_ = asset;
  placeholderImage_ = placeholderImage;
}

// Resumes an earlier edit from its source asset plus its edit data. A null edit changes nothing.
// The data waits in editData_ until configEditingView consumes it.
void HXVideoEditingController::setVideoEdit(const std::shared_ptr<HXVideoEdit>& edit) {
  if (!edit) return;
  setVideoAsset(edit->editAsset(), edit->editPreviewImage());
  editData_ = edit->editData();
}

// Keeps two copies because they live differently: defaultOperationType_ stays as given and is read
// by isClipOnly and configUserGuide, while configDefaultOperation clears bits from
// initSelectedOperationType_ as tools open.
void HXVideoEditingController::setDefaultOperationType(HXVideoEditOperationType type) {
  defaultOperationType_ = type;
  initSelectedOperationType_ = type;
}

void HXVideoEditingController::setMinClippingDuration(double seconds) {
  // Written as a negated test so that NaN is refused too. The limit lies just below 1, so a one
  // second value with a small rounding error still passes, while 0.5 is ignored and the earlier
  // minimum stays.
  if (!(seconds > 0.999)) return;
  minClippingDuration_ = seconds;
  if (auto editing = videoEditingView()) editing->setMinClippingDuration(seconds);
}

// ---- typed attribute reads ----

void HXVideoEditingController::report(const std::string& message) const {
  NSAssertionHandler::handleFailure("HXVideoEditingController", message);
}

// Numbers are held as double, so a sub-type is converted back here. A missing key gives 0
// silently, and a value of another type gives 0 with a report.
HXVideoEditOperationSubType HXVideoEditingController::operationSubTypeForKey(const std::string& key) const {
  auto it = operationAttrs_.find(key);
  if (it == operationAttrs_.end()) return 0;
  // The range is tested before the cast because converting NaN, a negative number or one too large
  // for the integer is not defined in C++. A fraction is cut off, so 400.7 becomes 400.
  if (const double* number = std::get_if<double>(&it->second))
    return std::isfinite(*number) && *number >= 0 && *number < 9.2e18 ? HXVideoEditOperationSubType(*number) : 0;
  report("The type corresponding to this key " + key + " is HXVideoEditOperationSubType");
  return 0;
}

bool HXVideoEditingController::operationBOOLForKey(const std::string& key) const {
  auto it = operationAttrs_.find(key);
  if (it == operationAttrs_.end()) return false;
  // Any number but 0 counts as true. A missing key has already returned false without a report.
  if (const double* number = std::get_if<double>(&it->second)) return *number != 0;
  report("The type corresponding to this key " + key + " is BOOL");
  return false;
}

double HXVideoEditingController::operationDoubleForKey(const std::string& key) const {
  const bool isRate = key == HXVideoEditRateAttributeName;
  auto it = operationAttrs_.find(key);
  // Defaults for a missing key: 1 for the rate and the minimum clip length, 0 for the others. For
  // the maximum length, configEditingView takes 0 to mean that none was given.
  if (it == operationAttrs_.end()) return isRate || key == HXVideoEditClipMinDurationAttributeName ? 1 : 0;
  const double* number = std::get_if<double>(&it->second);
  if (!number) {
    report("The type corresponding to this key " + key + " is double");
    return 0;
  }
  // A rate outside 0.5 to 2 falls back to normal speed instead of the nearest limit: 3 becomes 1,
  // not 2, and 1.5 is kept. The negation sends NaN to 1 as well.
  if (isRate && !(*number >= 0.5 && *number <= 2)) return 1;
  return *number;
}

// Both ends are inclusive. Callers read 0 as "not given", which works because the ranges they ask
// for start at 1 or higher.
uint64_t HXVideoEditingController::subTypeInRange(const char* key, uint64_t first, uint64_t last) const {
  const auto sub = operationSubTypeForKey(key);
  return sub >= first && sub <= last ? sub : 0;
}

std::optional<std::vector<std::shared_ptr<HXStickerContent>>> HXVideoEditingController::operationArrayForKey(
    const std::string& key) const {
  auto it = operationAttrs_.find(key);
  // No value means the key is absent or holds the wrong type, while an empty vector means that a
  // list was given with no sticker contents in it. Callers can tell the two apart.
  if (it == operationAttrs_.end()) return std::nullopt;
  const auto* list = std::get_if<HXVideoEditList>(&it->second);
  if (!list) {
    report("The type corresponding to this key " + key + " is NSArray");
    return std::nullopt;
  }
  std::vector<std::shared_ptr<HXStickerContent>> contents;
  // Entries of other types are skipped without a report, unlike in operationArrayURLForKey.
  for (const auto& entry : *list)
    if (const auto* content = std::get_if<std::shared_ptr<HXStickerContent>>(&entry)) contents.push_back(*content);
  return contents;
}

std::optional<std::vector<std::string>> HXVideoEditingController::operationArrayURLForKey(const std::string& key) const {
  auto it = operationAttrs_.find(key);
  // As with the sticker list, an absent key yields no value and no report, while a list that holds
  // no URL yields an empty vector.
  if (it == operationAttrs_.end()) return std::nullopt;
  const auto* list = std::get_if<HXVideoEditList>(&it->second);
  if (!list) {
    report("The type corresponding to this key " + key + " is NSArray<NSURL *>*");
    return std::nullopt;
  }
  std::vector<std::string> urls;
  // Limits the report to one per call, however many entries have the wrong type.
  bool reported = false;
  for (const auto& entry : *list) {
    if (const auto* url = std::get_if<HXVideoEditURL>(&entry)) {
      urls.push_back(url->url);
    } else if (!reported) {
      // Reported once; such entries are left out rather than used as URLs.
      report("The value of key " + key + " can only contain NSURL.");
      reported = true;
    }
  }
  return urls;
}

// ---- set-up ----

void HXVideoEditingController::viewDidLoad() {
  HXBaseEditingController::viewDidLoad();
  auto nav = navigationController();
  const auto idiom = UIDevice::currentDevice().userInterfaceIdiom();
  // An unknown idiom is treated like a phone. In UIKit the value 0 is the phone idiom.
  const bool phone = !idiom || *idiom == 0;
  // A phone's page sheet has its final size only once it appears.
  if (phone && nav && nav->presentingViewController() &&
      nav->modalPresentationStyle() == UIModalPresentationStyle::PageSheet)
    return;
  // In the other cases the view's bounds can be used right away. For a phone's page sheet the
  // build is left to viewWillAppear.
  buildEditor();
}

void HXVideoEditingController::viewWillAppear(bool animated) {
  HXBaseEditingController::viewWillAppear(animated);
  // Does the build that viewDidLoad put off. The check also keeps a second appearance, for
  // instance after another screen was on top, from building a second editor.
  if (!videoEditingView()) buildEditor();
}

// The order matters. The bars are added after the editing view so that they lie above it, the
// toolbar reads the rate from that view, and the default tool is opened by selecting an item on
// the finished toolbar.
void HXVideoEditingController::buildEditor() {
  configEditingView();
  configCustomNaviBar();
  configBottomToolBar();
  configDefaultOperation();
}

double HXVideoEditingController::bottomInset() { return screenSafeAreaInsets().bottom; }

// Includes the safe area above the bar, so the coloured background reaches the top edge while the
// buttons stay below the status bar.
double HXVideoEditingController::topBarHeight() { return UINavigationBar::kHeight + screenSafeAreaInsets().top; }

void HXVideoEditingController::configEditingView() {
  auto self = selfAs<HXVideoEditingController>();
  auto editing = HXVideoEditingView::initWithFrame(view()->bounds());
  videoEditingView_ = editing;
  setEditDelegate(*editing, self);
  editing->setPlayerDelegate(self);

  // The recognizer hangs on the controller's own view, so a strong capture would make a cycle and
  // keep the controller alive.
  std::weak_ptr<HXVideoEditingController> weak = self;
  auto tap = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(self, [weak](UIGestureRecognizer&) {
    if (auto controller = weak.lock()) controller->singlePressed();
  });
  // As delegate, the controller filters touches in gestureRecognizer, so taps on the bars do not
  // count as taps on the video.
  tap->setDelegate(self);
  singleTapRecognizer_ = tap;
  view()->addGestureRecognizer(tap);
  view()->addSubview(editing);

  const double minimum = operationDoubleForKey(HXVideoEditClipMinDurationAttributeName);
  const double maximum = operationDoubleForKey(HXVideoEditClipMaxDurationAttributeName);
  // A maximum of 0 leaves out the comparison with it. Otherwise the minimum has to be strictly
  // smaller: 5 with a maximum of 3, or equal values, fails this test and the next one.
  if (!(minimum > 0) || (maximum != 0 && !(minimum < maximum)))
    report("Must be greater than 0 and less than HXVideoEditClipMaxDurationAttributeName");
  if (maximum != 0 && !(maximum > minimum)) report("Must be greater than HXVideoEditClipMinDurationAttributeName");
  editing->setMinClippingDuration(minimum);
  editing->setMaxClippingDuration(maximum);

  editing->setVideoAsset(asset_, placeholderImage_);
  // Returning early leaves out the mute, audio and filter attributes below, which apply to a fresh
  // edit and would overwrite what was restored.
  if (editData_) {
    // A restored edit keeps its own sound and filter.
    editing->setPhotoEditData(editData_);
    // The data is handed over once; dropping it frees the controller's reference.
    editData_.reset();
    return;
  }
  // Starts from the tracks the view already has, so the listed files are added to them and do not
  // replace them.
  auto items = editing->audioUrls().value_or(HXVideoEditingView::AudioItems{});
  for (const auto& item : items)
    if (item->isOriginal()) {
      // The attribute says "mute" while the item stores "enabled", hence the negation. The loop
      // stops at the first original track.
      item->setIsEnable(!operationBOOLForKey(HXVideoEditAudioMuteAttributeName));
      break;
    }
  if (const auto urls = operationArrayURLForKey(HXVideoEditAudioUrlsAttributeName))
    for (const auto& url : *urls) {
      auto item = std::make_shared<HXAudioItem>();
      // The title is the file name without folder and extension: a path /music/My.Song.mp3 gives
      // My.Song. The scheme is cut off just for this, and the item keeps the URL as given.
      const std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
      const auto slash = path.rfind('/');
      std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
      // Requiring the dot to come after the first character keeps a name such as .mp3 whole
      // instead of leaving an empty title.
      if (const auto dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
      item->setTitle(title);
      item->setUrl(url);
      item->setIsEnable(true);
      items.push_back(std::move(item));
    }
  editing->setAudioUrls(items);
  // Attribute values 400 to 411 map to filter types 1 to 12, so 400 gives 1. An absent or out of
  // range value leaves the filter as it is, and so does a disabled filter tool.
  if (operationType_ & HXVideoEditOperationTypeFilter)
    if (const auto filter = subTypeInRange(HXVideoEditFilterAttributeName, 400, 411))
      changeFilterType(*editing, int64_t(filter - 399));
}

void HXVideoEditingController::configCustomNaviBar() {
  const CGRect bounds = view()->bounds();
  const double height = topBarHeight();
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, bounds.size.width, height));
  bar->setBackgroundColor(UIColor{34 / 255.0, 34 / 255.0, 34 / 255.0, 0.7});
  // The navigation bar's own height, without the status bar above it.
  const double stripHeight = UINavigationBar::kHeight;
  // Sits at the lower end of the bar, below the safe area. The buttons are placed in strip
  // coordinates, so a change of the top inset moves them together.
  auto strip = std::make_shared<UIView>(CGRectMake(0, height - stripHeight, bounds.size.width, stripHeight));
  bar->addSubview(strip);
  edit_naviBar_ = bar;
  edit_naviStrip_ = strip;

  auto self = selfAs<HXVideoEditingController>();
  std::weak_ptr<HXVideoEditingController> weak = self;
  const UIFont font = UIFont::systemFontOfSize(15);
  auto button = [&](const std::string& key, const UIColor& color, bool left) {
    const auto title = HXME_localizedStringForKey(key);
    // The width follows the localized title plus 30 points of room. A title 40 wide gives a button
    // of 70, which on the right of a 375 wide bar starts at 300 and ends 5 before the edge.
    const double width = TextLayout::measure(title, UITextStyleMake(font)).width + 30;
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    b->setFrame(CGRectMake(left ? 5 : bounds.size.width - 5 - width, 0, width, stripHeight));
    b->setTitle(title, UIControlStateNormal);
    b->setTitleColor(color, UIControlStateNormal);
    b->titleLabel()->setFont(font);
    // One handler serves both sides; left is captured by value because the lambda outlives this
    // call.
    b->addTarget(self, [weak, left](UIControl&) {
      auto c = weak.lock();
      if (!c) return;
      if (left) c->cancelButtonClick();
      else c->finishButtonClick();
    }, UIControlEventTouchUpInside);
    // viewWillLayoutSubviews finds the right button again by tag 2, so the two numbers have to
    // match.
    b->setTag(left ? 1 : 2);
    strip->addSubview(b);
  };
  button("_HXME_cancelButtonTitle", cancelButtonTitleColorNormal(), true);
  button("_HXME_oKButtonTitle", oKButtonTitleColorNormal(), false);
  view()->addSubview(bar);
}

void HXVideoEditingController::configBottomToolBar() {
  auto toolbar = HXEditToolbar::initWithType(HXEditToolbarTypeForVideoOperation(operationType_));
  toolbar->setDelegate(selfAs<HXVideoEditingController>());
  edit_toolBar_ = toolbar;
  if (operationType_ & HXVideoEditOperationTypeDraw) {
    const auto color = subTypeInRange(HXVideoEditDrawColorAttributeName, 1, 14);
    // The attribute counts from 1 and the slider from 0, so 14 selects index 13. Without a valid
    // value index 2 is used.
    toolbar->setDrawSliderColorAtIndex(color ? color - 1 : 2);
    const auto brush = subTypeInRange(HXVideoEditDrawBrushAttributeName, 50, 56);
    // The sub-type picks a row in kBrushes: 55 minus 50 is row 5, which means brush kind 4 with
    // stamp set 1. Without a valid value both are 0.
    toolbar->setDrawBrushAtIndex(brush ? kBrushes[brush - 50][0] : 0, brush ? kBrushes[brush - 50][1] : 0);
  }
  auto editing = videoEditingView();
  // The attribute is applied just while the video still runs at normal speed, so a different rate
  // that came with a restored edit wins. Toolbar and editing view are set together to show and
  // play the same rate.
  if ((operationType_ & HXVideoEditOperationTypeRate) && editing && editing->rate() == 1.0f) {
    const float rate = float(operationDoubleForKey(HXVideoEditRateAttributeName));
    toolbar->setRate(rate);
    editing->setRate(rate);
  }
  view()->addSubview(toolbar);
}

void HXVideoEditingController::viewWillLayoutSubviews() {
  HXBaseEditingController::viewWillLayoutSubviews();
  auto bar = edit_naviBar();
  auto strip = edit_naviStrip_.lock();
  // A layout pass can come before buildEditor has run, and then there is nothing to place yet.
  if (!bar || !strip) return;
  const double width = view()->bounds().size.width, height = topBarHeight();
  bar->setFrame(CGRectMake(0, 0, width, height));
  strip->setFrame(CGRectMake(0, height - strip->frame().size.height, width, strip->frame().size.height));
  // The clip bar is kept between openings, so its frame is renewed here even while it is off
  // screen; a rotation or new inset would otherwise leave it with old bounds.
  if (const auto& clip = edit_clipping_toolBar_) {
    const double h = kStripHeight + bottomInset();
    clip->setFrame(CGRectMake(0, view()->bounds().size.height - h, width, h));
  }
  // Cancel keeps its left margin, OK its right one.
  if (auto ok = strip->viewWithTag(2)) {
    CGRect f = ok->frame();
    f.origin.x = width - 5 - f.size.width;
    ok->setFrame(f);
  }
}

void HXVideoEditingController::viewDidLayoutSubviews() {
  HXBaseEditingController::viewDidLayoutSubviews();
  // Repeated on each layout pass because the frames and the enclosing navigation controller may
  // not be in place at the first one. configUserGuide decides whether a hint is due.
  configUserGuide();
}

void HXVideoEditingController::configUserGuide() {
  auto editing = videoEditingView();
  auto toolbar = edit_toolBar();
  if (!toolbar || !isViewLoaded()) return;
  // While trimming was opened by default, the clip bar covers the toolbar, so the hint waits.
  // closeClipMenuAndGoOn asks again afterwards.
  if ((defaultOperationType_ & HXVideoEditOperationTypeClip) && editing && editing->isClipping()) return;
  // The hint tells the user that the toolbar scrolls, which makes sense just when it has more
  // items than fit the width.
  if (toolbar->items() <= HXEditToolbar::kMaxItemsInWidth) return;
  auto nav = navigationController();
  if (!nav) return;
  const CGRect bounds = view()->bounds();
  const double b = HXEditToolbar::kMainBarHeight + bottomInset();
  // Shown in the navigation controller's view, and the highlighted area is the toolbar strip with
  // the bottom inset included.
  hx_showInView("HXVideoEditingController", nav->view(), {CGRectMake(0, bounds.size.height - b, bounds.size.width, b)},
                {HXME_localizedStringForKey("_HXME_UserGuide_ToolBar_Scroll")});
}

void HXVideoEditingController::configDefaultOperation() {
  if (initSelectedOperationType_ == 0) return;
  auto toolbar = edit_toolBar();
  // Table order, not the order of the caller's choice, decides which tool opens when several are
  // preselected. A tool must be both enabled and preselected.
  for (const auto& bit : HXVideoEditToolBits) {
    if (!(operationType_ & bit.operation) || !(initSelectedOperationType_ & bit.operation)) continue;
    // Cleared before the selection, since selecting runs toolbar code; a call that comes
    // afterwards then cannot pick the same tool again.
    initSelectedOperationType_ &= ~bit.operation;
    if (toolbar) toolbar->selectMainMenuIndex(bit.toolbar);
    // Trimming lets the next tool open when its menu closes.
    if (bit.operation == HXVideoEditOperationTypeClip) return;
    break;
  }
  initSelectedOperationType_ = 0;
}

// ---- bars ----

void HXVideoEditingController::singlePressed() {
  auto editing = videoEditingView();
  // A tap that belongs to a running brush or splash stroke must not flip the bars.
  if (editing && (isDrawing(*editing) || isSplashing(*editing))) return;
  toggleBars();
}

void HXVideoEditingController::toggleBars() {
  isHideNaviBar_ = !isHideNaviBar_;
  changedBarStateWithAnimated(true);
}

// Sets a definite state, whereas toggleBars depends on the current one. Events that may repeat,
// such as strokes and sticker moves, use this form.
void HXVideoEditingController::setBarsHidden(bool hide) {
  isHideNaviBar_ = hide;
  changedBarStateWithAnimated(true);
}

void HXVideoEditingController::changedBarStateWithAnimated(bool animated) {
  // A reappearance scheduled by an earlier stroke would otherwise fire later and undo the state
  // set now.
  HXCancelDispatchAfter(delayCancelBlock_);
  // Each change of the bars closes both menus, even when the bars are about to show. Code that
  // opens a menu therefore changes the bars first.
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

// Brings the bars back one second after a stroke. Each new stroke end replaces the pending timer,
// and a stroke beginning cancels it through setBarsHidden, so strokes ending at 0 and 0.6 seconds
// show the bars at 1.6.
void HXVideoEditingController::strokeEnded(uint64_t toolbarIndex, bool canUndo) {
  if (auto toolbar = edit_toolBar(); toolbar && canUndo) toolbar->setRevokeAtIndex(toolbarIndex);
  HXCancelDispatchAfter(delayCancelBlock_);
  std::weak_ptr<HXVideoEditingController> weak = selfAs<HXVideoEditingController>();
  delayCancelBlock_ = HXDispatchAfterCancelable([weak] {
    if (auto self = weak.lock()) self->setBarsHidden(false);
  }, 1.0);
}

void HXVideoEditingController::slideBar(const std::shared_ptr<UIView>& bar, bool show, bool animated,
                                        std::function<void()> closed) {
  const double height = view()->bounds().size.height;
  // Moves the bar between its place at the bottom and just below the view: with a height of 800
  // and a bar of 134, y is 666 when shown and 800 when hidden. The lambda owns the bar until the
  // animation is over.
  auto slide = [bar, height, show] {
    CGRect f = bar->frame();
    f.origin.y = show ? height - f.size.height : height;
    bar->setFrame(f);
  };
  if (show) view()->addSubview(bar);
  if (animated) {
    UIView::animateWithDuration(kBarAnimation, slide, [closed](bool) {
      if (closed) closed();
    });
  } else {
    slide();
    // Without animation the callback runs before slideBar returns, so callers must not count on it
    // coming later.
    if (closed) closed();
  }
}

void HXVideoEditingController::changeStickerMenu(bool show, bool animated) {
  if (!isViewLoaded()) return;
  HXStickerBarPresenter::Editor editor;
  editor.view = view();
  editor.delegate = selfAs<HXVideoEditingController>();
  editor.bottomInset = bottomInset();
  std::weak_ptr<HXVideoEditingController> weak = selfAs<HXVideoEditingController>();
  // The stickers are looked up when the presenter asks for them, not on each opening or closing. A
  // missing attribute passes through as no value, distinct from an empty list.
  editor.resources = [weak]() -> std::optional<HXStickerBar::Resources> {
    auto self = weak.lock();
    return self ? self->operationArrayForKey(HXVideoEditStickerContentsAttributeName) : std::nullopt;
  };
  stickerMenu_->change(editor, show, animated);
}

std::optional<Done> HXVideoEditingController::hx_stickerBar(HXStickerBar&, const std::shared_ptr<UIImage>& image) {
  HXStickerBarPresenter::place(videoEditingView().get(), image);
  // Opening the menu had hidden the bars through the same call, so this toggles them back, and the
  // state change also closes the sticker menu.
  singlePressed();
  return done;
}

void HXVideoEditingController::changeFilterMenu(bool show, bool animated) {
  if (!isViewLoaded()) return;
  const CGRect bounds = view()->bounds();
  if (show) {
    // Built on first showing, with the filter now in use preselected, and placed just below the
    // view so that the slide starts off screen.
    if (!edit_filter_toolBar_) {
      std::vector<int64_t> types;
      // Thirteen entries; 1 to 12 are the types that the filter attribute can also select.
      for (int64_t t = 0; t <= 12; ++t) types.push_back(t);
      auto editing = videoEditingView();
      auto bar = YRFilterBar::initWithFrame(CGRectMake(0, bounds.size.height, bounds.size.width, 100 + bottomInset()),
                                            editing ? getFilterType(*editing) : 0, types);
      bar->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.85));
      bar->setDefaultColor(cancelButtonTitleColorNormal());
      bar->setSelectColor(oKButtonTitleColorNormal());
      auto self = selfAs<HXVideoEditingController>();
      bar->setDelegate(self);
      bar->setDataSource(self);
      edit_filter_toolBar_ = bar;
    }
    slideBar(edit_filter_toolBar_, true, animated, nullptr);
    return;
  }
  auto bar = edit_filter_toolBar_;
  // changedBarStateWithAnimated calls here on each change, mostly with no menu open, so this has
  // to be a quiet no-op.
  if (!bar || !bar->superview()) return;
  std::weak_ptr<HXVideoEditingController> weak = selfAs<HXVideoEditingController>();
  // The bar is captured strongly so that it lasts until it has left the view. Dropping the field
  // makes the next opening build a new bar with the filter chosen by then; the comparison guards
  // against clearing a different one.
  slideBar(bar, false, animated, [weak, bar] {
    bar->removeFromSuperview();
    if (auto self = weak.lock(); self && self->edit_filter_toolBar_ == bar) self->edit_filter_toolBar_.reset();
  });
}

// ---- the clip menu ----

bool HXVideoEditingController::isClipOnly() const {
  // True when trimming is the single enabled tool, was preselected, and its preselection has been
  // used up. Closing the clip menu then ends the whole editor instead of returning to the toolbar.
  return operationType_ == HXVideoEditOperationTypeClip && defaultOperationType_ == HXVideoEditOperationTypeClip &&
         initSelectedOperationType_ == 0;
}

void HXVideoEditingController::changeClipMenu(bool show, bool animated) {
  auto editing = videoEditingView();
  auto tap = singleTapRecognizer();
  if (show) {
    // Drawing, stickers and the bar-toggling tap are off while trimming, and the closing branch
    // below turns them on again. Keep both branches in step.
    if (editing) photoEditEnable(*editing, false);
    if (!edit_clipping_toolBar_) {
      const double height = kStripHeight + bottomInset();
      const CGRect bounds = view()->bounds();
      edit_clipping_toolBar_ =
          HXVideoClipToolbar::initWithFrame(CGRectMake(0, bounds.size.height - height, bounds.size.width, height));
      edit_clipping_toolBar_->setDelegate(selfAs<HXVideoEditingController>());
    }
    auto bar = edit_clipping_toolBar_;
    bar->setAlpha(0);
    view()->addSubview(bar);
    if (animated) UIView::animateWithDuration(kBarAnimation, [bar] { bar->setAlpha(1); });
    else bar->setAlpha(1);
    if (tap) tap->setEnabled(false);
    // A toggle, not a fixed state: it hides the bars on the way in because they are visible then,
    // and the matching toggle on closing brings them back.
    toggleBars();
    return;
  }
  auto bar = edit_clipping_toolBar_;
  // Has to come before the toggle at the end; closing a menu that is not open would otherwise flip
  // the bars.
  if (!bar || !bar->superview()) return;
  if (editing) photoEditEnable(*editing, true);
  if (tap) tap->setEnabled(true);
  auto fade = [bar] { bar->setAlpha(0); };
  // The bar leaves the view but stays in its field for reuse, which is why the opening branch sets
  // its alpha to 0 again before fading in.
  auto remove = [bar](bool) { bar->removeFromSuperview(); };
  if (animated) {
    UIView::animateWithDuration(kBarAnimation, fade, remove);
  } else {
    fade();
    remove(true);
  }
  toggleBars();
}

// The menu closes before the next preselected tool opens, because closing toggles the bars, which
// would shut a sticker or filter menu opened earlier.
void HXVideoEditingController::closeClipMenuAndGoOn() {
  changeClipMenu(false, true);
  configDefaultOperation();
  configUserGuide();
}

std::optional<Done> HXVideoEditingController::hx_videoClipToolbarDidCancel(HXVideoClipToolbar&) {
  // Read before closeClipMenuAndGoOn, which can change initSelectedOperationType_ and with it the
  // answer.
  const bool ends = isClipOnly();
  if (auto editing = videoEditingView()) editing->cancelClipping(true);
  closeClipMenuAndGoOn();
  if (ends) cancelButtonClick();
  return done;
}

std::optional<Done> HXVideoEditingController::hx_videoClipToolbarDidFinish(HXVideoClipToolbar&) {
  const bool ends = isClipOnly();
  // Leaves trimming and keeps the chosen range, where the cancel handler calls cancelClipping. The
  // rest of both handlers runs the same way.
  if (auto editing = videoEditingView()) editing->setIsClipping(false, true);
  closeClipMenuAndGoOn();
  if (ends) finishButtonClick();
  return done;
}

// ---- finish and cancel ----

void HXVideoEditingController::finishButtonClick() {
  auto editing = videoEditingView();
  if (!editing) return;
  showProgressVideoHUD();
  // Ends the sticker selection before the edit data is taken just below.
  stickerDeactivated(*editing);
  auto data = editing->photoEditData();
  std::weak_ptr<HXVideoEditingController> weak = selfAs<HXVideoEditingController>();
  // Passing through the global queue puts the remaining work in a later turn of the main queue, so
  // this handler returns first and the progress display gets a chance to appear. Views are touched
  // on the main queue alone.
  DispatchQueue::global()->async([weak, data] {
    DispatchQueue::main()->async([weak, data] {
      auto self = weak.lock();
      auto editing = self ? self->videoEditingView() : nullptr;
      if (!editing) return;
      // No edit data means there is nothing to render: the export is skipped and the delegate gets
      // a null edit, which tells it to go on with the source video.
      if (!data) {
        editing->pauseVideo();
        releaseAudioSession();
        if (auto d = self->delegate()) d->hx_VideoEditingControllerDidFinishPhotoEdit(*self, nullptr);
        self->hideProgressHUD();
        return;
      }
      editing->exportAsynchronouslyWithTrimVideo(
          [weak, data](const std::string& url, const std::optional<NSError>& error) {
            auto self = weak.lock();
            if (!self) return;
            // A failed export leaves the editor open with its edits, so the user can try again;
            // the delegate is not told.
            if (error) {
              self->showErrorMessage(error->localizedDescription());
              self->hideProgressHUD();
              return;
            }
            // Combines the source asset, the exported file and the edit data. Keeping the source
            // is what lets setVideoEdit reopen the edit later and change it.
            auto edit = HXVideoEdit::initWithEditAsset(self->asset_, url, data);
            releaseAudioSession();
            if (auto d = self->delegate()) d->hx_VideoEditingControllerDidFinishPhotoEdit(*self, edit);
            self->hideProgressHUD();
          },
          [weak](float progress) {
            if (auto self = weak.lock()) self->setProgress(progress);
          });
    });
  });
}

void HXVideoEditingController::cancelButtonClick() {
  // The delegate may let go of the controller while it is being called, and this reference keeps
  // it alive until the method returns.
  auto self = selfAs<HXVideoEditingController>();
  if (auto editing = videoEditingView()) editing->pauseVideo();
  releaseAudioSession();
  auto d = delegate();
  if (!d) return;
  // A delegate that answers the first callback is done. Otherwise the second one is called with a
  // null edit, so a delegate gets one effective notice of the cancel.
  if (d->hx_VideoEditingControllerDidCancel(*this)) return;
  d->hx_VideoEditingControllerDidCancelPhotoEdit(*this, nullptr);
}

std::optional<Done> HXVideoEditingController::hx_videoEditingViewFailedToPrepare(HXVideoEditingView&, const NSError& error) {
  // This is where a file that setVideoURL could not read is finally reported. The editor stays
  // open, and leaving is up to the user.
  showErrorMessage(error.localizedDescription());
  return done;
}

// ---- the toolbar ----

void HXVideoEditingController::hx_editToolbarMainDidSelectAtIndex(HXEditToolbar& toolbar, uint64_t index) {
  auto editing = videoEditingView();
  if (!editing) return;
  // Choosing any tool first ends the sticker selection, so its handles do not stay active under
  // another mode.
  stickerDeactivated(*editing);
  switch (index) {
    case HXEditToolbarTypeDraw:
      // Drawing and splash exclude each other: the other mode is switched off first, then this one
      // toggles, so a second tap on the same item turns it off.
      setSplashEnable(*editing, false);
      setDrawEnable(*editing, !drawEnable(*editing));
      break;
    case HXEditToolbarTypeSticker:
      // Must come first. It hides the bars and closes open menus, so in the reverse order it would
      // close the menu just opened; the filter case below follows the same rule.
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
    case HXEditToolbarTypeAudio:
      showAudioTrackBar();
      break;
    case HXEditToolbarTypeClip:
      // The view enters trimming before its menu appears, and configUserGuide relies on isClipping
      // to hold back its hint.
      editing->setIsClipping(true, true);
      changeClipMenu(true, true);
      break;
    case HXEditToolbarTypeFilter:
      singlePressed();
      changeFilterMenu(true, true);
      break;
    case HXEditToolbarTypeRate:
      // Puts the video's current rate into the toolbar, so its control starts from what is
      // playing.
      toolbar.setRate(editing->rate());
      break;
    default:
      break;
  }
}

void HXVideoEditingController::hx_editToolbarSubDidRevokeAtIndex(HXEditToolbar&, uint64_t index) {
  auto editing = videoEditingView();
  if (!editing) return;
  // Drawing and splash are the two tools with an undo here; other indexes are ignored, in line
  // with hx_editToolbarCanRevokeAtIndex answering false for them.
  if (index == HXEditToolbarTypeDraw) drawUndo(*editing);
  else if (index == HXEditToolbarTypeSplash) splashUndo(*editing);
}

bool HXVideoEditingController::hx_editToolbarCanRevokeAtIndex(HXEditToolbar&, uint64_t index) {
  auto editing = videoEditingView();
  if (!editing) return false;
  if (index == HXEditToolbarTypeDraw) return drawCanUndo(*editing);
  if (index == HXEditToolbarTypeSplash) return splashCanUndo(*editing);
  return false;
}

void HXVideoEditingController::hx_editToolbarDrawColorDidChange(HXEditToolbar&, const UIColor& color) {
  if (auto editing = videoEditingView()) setDrawColor(*editing, color);
}

void HXVideoEditingController::hx_editToolbarDrawBrushDidChange(HXEditToolbar&, const std::shared_ptr<HXBrush>& brush) {
  if (auto editing = videoEditingView()) setDrawBrush(*editing, brush);
}

std::optional<Done> HXVideoEditingController::hx_editToolbarRateDidChange(HXEditToolbar&, float rate) {
  if (auto editing = videoEditingView()) editing->setRate(rate);
  return done;
}

// ---- edit events ----

std::optional<Done> HXVideoEditingController::hx_photoEditDrawBegan() { return setBarsHidden(true), done; }
std::optional<Done> HXVideoEditingController::hx_photoEditSplashBegan() { return setBarsHidden(true), done; }
std::optional<Done> HXVideoEditingController::hx_photoEditStickerMovingBegan() { return setBarsHidden(true), done; }
// A sticker move brings the bars back at once, whereas strokes wait a second because another one
// often follows.
std::optional<Done> HXVideoEditingController::hx_photoEditStickerMovingEnded() { return setBarsHidden(false), done; }

std::optional<Done> HXVideoEditingController::hx_photoEditDrawEnded() {
  auto editing = videoEditingView();
  // Without an editing view the undo flag is simply false, and the bars still come back on the
  // timer.
  strokeEnded(HXEditToolbarTypeDraw, editing && drawCanUndo(*editing));
  return done;
}

std::optional<Done> HXVideoEditingController::hx_photoEditSplashEnded() {
  auto editing = videoEditingView();
  strokeEnded(HXEditToolbarTypeSplash, editing && splashCanUndo(*editing));
  return done;
}

std::optional<Done> HXVideoEditingController::hx_photoEditStickerDidSelectViewIsActive(bool isActive) {
  setBarsHidden(false);
  auto editing = videoEditingView();
  // A first tap merely selects a sticker. It takes a tap on one that is already active to go on to
  // text editing below.
  if (!isActive || !editing) return done;
  auto sticker = getSelectSticker(*editing);
  if (sticker && sticker->text()) {
    // Image stickers have no text and stop here. For a text sticker the selection ends before the
    // text bar opens with its present text.
    stickerDeactivated(*editing);
    showTextBarController(sticker->text());
  }
  return done;
}

std::optional<bool> HXVideoEditingController::gestureRecognizer(UIGestureRecognizer&, UITouch& touch) {
  auto editing = videoEditingView();
  auto touched = touch.view();
  // Accepts touches inside the editing view alone. The bars are its siblings, not its children, so
  // pressing a button does not also toggle them.
  return editing && touched && touched->isDescendantOfView(editing.get());
}

// ---- the text bar ----

std::shared_ptr<HXTextBar> HXVideoEditingController::textBar() {
  return isViewLoaded() ? HXTextBarPresenter::textBar(*view()) : nullptr;
}

// Gathers afresh, for each show, finish or cancel, what the presenter needs, so bar heights and
// the editing surface are current even after a layout change.
HXTextBarPresenter::Editor HXVideoEditingController::textBarEditor() {
  HXTextBarPresenter::Editor editor;
  editor.controller = selfAs<HXVideoEditingController>();
  editor.delegate = selfAs<HXVideoEditingController>();
  editor.surface = videoEditingView();
  if (auto naviBar = edit_naviBar()) editor.topBarHeight = naviBar->frame().size.height;
  editor.naviHeight = UINavigationBar::kHeight;
  std::weak_ptr<HXVideoEditingController> weak = selfAs<HXVideoEditingController>();
  editor.setBarsHidden = [weak](bool hide) {
    if (auto self = weak.lock()) self->setBarsHidden(hide);
  };
  return editor;
}

void HXVideoEditingController::showTextBarController(const std::shared_ptr<HXText>& text) {
  const auto color = subTypeInRange(HXVideoEditTextColorAttributeName, 101, 113);
  // Values 101 to 113 become colour indexes 1 to 13, so 105 gives 5, and 0 stands for no valid
  // attribute. A null text, as the toolbar passes, starts a new one.
  HXTextBarPresenter::show(textBarEditor(), text, color ? int64_t(color - 100) : 0);
}

std::optional<Done> HXVideoEditingController::hx_textBarController(HXTextBar& bar, const std::shared_ptr<HXText>& text) {
  HXTextBarPresenter::finish(textBarEditor(), bar, text);
  return done;
}

std::optional<Done> HXVideoEditingController::hx_textBarControllerDidCancel(HXTextBar& bar) {
  HXTextBarPresenter::cancel(textBarEditor(), bar);
  return done;
}

std::optional<Done> HXVideoEditingController::hx_textBarControllerDidReachMaximumLimit(HXTextBar&) {
  showInfoMessage(HXME_localizedStringForKey("_HXME_reachMaximumLimitTitle"));
  return done;
}

// ---- the audio track bar ----

void HXVideoEditingController::showAudioTrackBar() {
  auto editing = videoEditingView();
  // A second tap while the bar is up or still sliding must not stack another one on top.
  if (!editing || audioTrackBar()) return;
  const CGRect bounds = view()->bounds();
  std::weak_ptr<HXVideoEditingController> weak = selfAs<HXVideoEditingController>();
  // Starts one full view height down and slides up to cover the screen. The callback sets titles,
  // colours and heights to match this editor's own bars.
  auto bar = HXAudioTrackBar::initWithFrame(CGRectMake(0, bounds.size.height, bounds.size.width, bounds.size.height),
                                            [weak](HXAudioTrackBar& trackBar) {
    auto self = weak.lock();
    if (!self) return;
    trackBar.setOKButtonTitleColorNormal(self->oKButtonTitleColorNormal());
    trackBar.setCancelButtonTitleColorNormal(self->cancelButtonTitleColorNormal());
    trackBar.setOKButtonTitle(HXME_localizedStringForKey("_HXME_oKButtonTitle"));
    trackBar.setCancelButtonTitle(HXME_localizedStringForKey("_HXME_cancelButtonTitle"));
    if (auto naviBar = self->edit_naviBar()) trackBar.setCustomTopbarHeight(naviBar->frame().size.height);
    trackBar.setNaviHeight(UINavigationBar::kHeight);
    trackBar.setCustomToolbarHeight(kStripHeight + self->bottomInset());
  });
  bar->setDelegate(selfAs<HXVideoEditingController>());
  bar->setAudioUrls(editing->audioUrls().value_or(HXVideoEditingView::AudioItems{}));
  view()->addSubview(bar);
  audioTrackBar_ = bar;
  std::weak_ptr<HXAudioTrackBar> weakBar = bar;
  UIView::animateWithDuration(kBarAnimation, [weakBar] {
    if (auto b = weakBar.lock()) {
      auto frame = b->frame();
      frame.origin.y = 0;
      b->setFrame(frame);
    }
  }, [weak](bool) {
    auto self = weak.lock();
    if (!self) return;
    // Waits for the slide to end, so the bars vanish once they are covered. The tap is disabled as
    // long as the track bar is up, and hx_audioTrackBarDidCancel enables it again.
    self->setBarsHidden(true);
    if (auto tap = self->singleTapRecognizer()) tap->setEnabled(false);
    if (auto editing = self->videoEditingView()) editing->resetVideoDisplay();
  });
}

std::optional<Done> HXVideoEditingController::hx_audioTrackBar(HXAudioTrackBar& bar,
                                                               const std::vector<std::shared_ptr<HXAudioItem>>& items) {
  // The new tracks are set before the shared closing path starts playback, so the video resumes
  // with them.
  if (auto editing = videoEditingView()) editing->setAudioUrls(items);
  return hx_audioTrackBarDidCancel(bar);
}

std::optional<Done> HXVideoEditingController::hx_audioTrackBarDidCancel(HXAudioTrackBar& bar) {
  // Holds the bar for the length of this call; the animation below takes weak references instead.
  auto keep = bar.selfAs<HXAudioTrackBar>();
  if (auto editing = videoEditingView()) editing->playVideo();
  setBarsHidden(false);
  std::weak_ptr<HXAudioTrackBar> weakBar = keep;
  std::weak_ptr<HXVideoEditingController> weak = selfAs<HXVideoEditingController>();
  const double height = view()->bounds().size.height;
  UIView::animateWithDuration(kBarAnimation, 0, UIViewAnimationOptionCurveLinear, [weakBar, height] {
    if (auto b = weakBar.lock()) {
      auto frame = b->frame();
      frame.origin.y = height;
      b->setFrame(frame);
    }
  }, [weakBar, weak](bool) {
    // The tap comes back after the bar has left the view, so a touch during the slide cannot
    // toggle the editor's bars.
    if (auto b = weakBar.lock()) b->removeFromSuperview();
    if (auto self = weak.lock())
      if (auto tap = self->singleTapRecognizer()) tap->setEnabled(true);
  });
  return done;
}

// ---- the filter bar ----

std::optional<Done> HXVideoEditingController::yr_filterBar(YRFilterBar&, const std::shared_ptr<UIImage>&,
                                                           HXFilterEffectType type) {
  // Applied to the video at once; there is no confirming step, and closing the filter bar does not
  // undo it.
  if (auto editing = videoEditingView()) changeFilterType(*editing, type);
  return done;
}

std::optional<std::shared_ptr<UIImage>> HXVideoEditingController::yr_async_filterBarImageForEffectType(
    HXFilterEffectType type) {
  std::shared_ptr<UIImage> small;
  {
    // Guards the cached thumbnail, so calls from several threads share one. The lock is held while
    // the frame is read, which makes later callers wait for it instead of decoding their own.
    std::lock_guard lock(filterSmallImageMutex_);
    if (!filterSmallImage_ && asset_) {
      const CGSize natural = videoNaturalSize(*asset_);
      // Rules out a division by zero below. Without a usable size the cache stays empty and the
      // next call tries again.
      if (natural.width > 0 && natural.height > 0) {
        // At most 100 points wide in screen pixels, and not wider than the video. At scale 3 a
        // 1920 by 1080 video gives 300 by 168, the height being cut down from 168.75.
        const double width = std::min(100 * UIScreen::mainScreen().scale(), natural.width);
        filterSmallImage_ = hx_firstImageWithSize(asset_, {width, std::trunc(natural.height * width / natural.width)});
      }
    }
    small = filterSmallImage_;
  }
  // Filtering runs outside the lock on a local reference, so the previews of several filters can
  // be made at the same time.
  return HXFilterImageForEffectType(small, type);
}

std::optional<std::string> HXVideoEditingController::yr_filterBarNameForEffectType(HXFilterEffectType type) {
  return HXME_localizedStringForKey("_HXME_filter_" + HXFilterNameForEffectType(type));
}
