/*
 * Serves two commands a page can send: pick lets the user choose photos or movies, and save puts a
 * picture or movie into the photo library. A pick first settles library access, then builds a
 * picker, shows it full screen or in a popover, and waits for delegate calls. Its state lives in
 * mOptions, hasPendingOperation_ and the picker and popover pointers, so a picker is dismissed and
 * the page answered before closePickerController clears them. A save keeps no such state: it
 * carries its callback id along as an argument and can run while a pick is open.
 */
#include "plugins/media/gallery/ZPGallery.h"

#include <filesystem>
#include <regex>

#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/base/VNURLEncode.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/net/QLRCoreImageLoader.h"
#include "platform/core/widgets/QLRUIWaitingView.h"
#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/SystemLog.h"
#include "platform/media/ALAssetsLibrary.h"
#include "platform/media/AVMediaFormat.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/PHAssetChangeRequest.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UIPopoverController.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr const char* kSettingsURL = "app-settings:";  // the app's page in the system settings

// Error codes of pick: and save:.
constexpr int64_t kCodeCancelled = -2;
// Has two uses: save answers it for a source it cannot take, and pick falls back to it when the
// saved photos album is not available.
constexpr int64_t kCodeBadSource = -3;
constexpr int64_t kCodePending = 7;
constexpr int64_t kCodeDenied = 8;
// Stays inside this class: codeStep never sends it to the page, since a pick can go on with
// limited access.
constexpr int64_t kCodeLimited = 10;
// These two are sent with their own texts in saveWithStatus, because errorMsgWithCode gives 1 the
// text of a failed video export.
constexpr int64_t kCodeSaveRestricted = 1;
constexpr int64_t kCodeSaveDenied = 2;

// Also decides whether a Limited status counts. Below version 14 the callers treat Limited like a
// status without a meaning of its own.
bool hasAccessLevels() { return Device::current().systemMajorVersion() >= 14; }

// The read-write level's status where the system has levels, else the plain one.
PHAuthorizationStatus libraryStatus() {
  return hasAccessLevels() ? PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::ReadWrite)
                           : PHPhotoLibrary::authorizationStatus();
}

// Asks for the same level that libraryStatus reads, so the answer and a later status check speak
// of the same grant.
void requestLibraryAccess(std::function<void(PHAuthorizationStatus)> handler) {
  if (hasAccessLevels()) PHPhotoLibrary::requestAuthorizationForAccessLevel(PHAccessLevel::ReadWrite, std::move(handler));
  else PHPhotoLibrary::requestAuthorization(std::move(handler));
}

bool isNetworkURL(const std::string& text) {
  // Compiled once, at the first call. The whole text has to match, so whitespace after the scheme
  // makes it a local path.
  static const std::regex pattern("[a-zA-z]+://[^\\s]*");
  return std::regex_match(text, pattern) && text.rfind("file://", 0) != 0;
}

// The part of a path from the first occurrence of the app's id; nothing without one.
std::optional<std::string> shortPath(const std::string& path, const std::string& appID) {
  // Searching for an empty id would succeed at position 0 and turn the whole path into the key, so
  // an empty id counts as not found.
  const size_t at = appID.empty() ? std::string::npos : path.find(appID);
  if (at == std::string::npos) return std::nullopt;
  // With the id "A1", "/x/A1/doc/p.png" becomes "A1/doc/p.png". Two paths that differ only ahead
  // of the id therefore give the same key.
  return path.substr(at);
}

std::string pathOfFileURL(const std::string& url) {
  if (url.rfind("file://", 0) != 0) return url;
  const std::string rest = url.substr(7);
  return NSStringEncoding::stringByRemovingPercentEncoding(rest).value_or(rest);
}
}  // namespace

// The counterpart of pathOfFileURL. Answers to the page use this form, and the page may hand it
// back in the selected option of a later pick.
std::string ZPGallery::fileURLText(const std::string& path) { return "file://" + vn_URLEncode(path); }

// ---- pick: ----

void ZPGallery::pick(const ZPMethod& command) {
  // Arguments of another shape end the call without an answer to the page.
  if (!command.arguments.is_array()) return;
  // Created once and then kept, so entries survive from one pick to the next and configPicker can
  // look up earlier choices.
  if (!defalutSelectImages) defalutSelectImages.emplace();
  auto frame = JSFrameContext();
  const CGRect staff = frame && frame->view() ? frame->view()->bounds() : CGRectZero;
  auto options = ZPGalleryOption::optionWithJSON(command.getArgumentAtIndex(1), staff);
  options->onmaxedCBId = ZPPluginParamHelper::stringValueOrNone(command.getArgumentAtIndex(2));
  options->callbackId = command.callbackId();
  // Refused before the open pick's options change, so that pick still gets its answer.
  if (hasPendingOperation_) return toErrorCallback(command.callbackId(), kCodePending, errorMsgWithCode(kCodePending));
  // From here on pickCallbackId, codeStep and presentPicker work for this pick, until
  // closePickerController drops the options.
  mOptions = options;

  // A restricted library (or any status without a code of its own) is access denied.
  const int64_t fallback =
      UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::SavedPhotosAlbum) ? kCodeDenied
                                                                                                           : kCodeBadSource;
  // Takes the fallback by value because it may run long after pick has returned. A restricted
  // library gives 8 when the saved photos album is available and -3 when it is not; Limited gives
  // 10 only where the system has access levels.
  auto codeOf = [fallback](PHAuthorizationStatus status) {
    if (status == PHAuthorizationStatus::Denied) return kCodeDenied;
    if (status == PHAuthorizationStatus::Limited && hasAccessLevels()) return kCodeLimited;
    return fallback;
  };
  const PHAuthorizationStatus status = libraryStatus();
  if (status == PHAuthorizationStatus::Authorized) return presentPicker();
  // Only an undetermined status leads to the system's question. Every other one is settled here
  // without waiting.
  if (status != PHAuthorizationStatus::NotDetermined) return codeStep(codeOf(status), status);
  // The question can stay open for as long as the user likes, so the handlers hold the gallery
  // weakly and do nothing once it is gone.
  std::weak_ptr<ZPGallery> weak = weakAs<ZPGallery>();
  PHPhotoLibrary::requestAuthorization([weak, codeOf](PHAuthorizationStatus answered) {
    // The picker, the alert and the pending state are the main thread's.
    DispatchQueue::main()->async([weak, codeOf, answered] {
      auto self = weak.lock();
      if (!self) return;
      if (answered == PHAuthorizationStatus::Authorized) return self->presentPicker();
      self->codeStep(codeOf(answered), answered);
    });
  });
}

// Sends the error first, then lets the alert take over if the page asked for one. Denied without
// an alert sends 8 and stops; Limited without an alert sends nothing and opens the picker straight
// away.
void ZPGallery::codeStep(int64_t code, PHAuthorizationStatus status) {
  if (code != kCodeLimited) toErrorCallback(pickCallbackId(), code, errorMsgWithCode(code));
  if (mOptions && mOptions->permissionAlert) return showPermissionAlert(status);
  if (code == kCodeLimited) presentPicker();
}

void ZPGallery::showPermissionAlert(PHAuthorizationStatus status) {
  const bool limited = status == PHAuthorizationStatus::Limited && hasAccessLevels();
  // Other statuses, such as Restricted, have no alert text, and codeStep has already sent their
  // code.
  if (status != PHAuthorizationStatus::Denied && !limited) return;
  auto alert = UIAlertController::alertControllerWithTitle(
      vnqm_localizedStringForKey(limited ? "Can not access all photos in album" : "Can not access photos in album"),
      vnqm_localizedStringForKey(limited ? "Photo access restricted" : "No photo access"), UIAlertControllerStyle::Alert);
  std::weak_ptr<ZPGallery> weak = weakAs<ZPGallery>();
  alert->addAction(UIAlertAction::actionWithTitle(
      vnqm_localizedStringForKey("Go to system settings"), UIAlertActionStyle::Default, [weak, limited](UIAlertAction&) {
        auto self = weak.lock();
        if (!self) return;
        // With limited access the pick goes on, so the picker is put up before the app leaves for
        // the settings. With denied access there is nothing to show.
        if (limited) self->presentPicker();
        auto app = UIApplication::sharedApplication();
        if (app->canOpenURL(kSettingsURL)) app->openURL(kSettingsURL, nlohmann::json::object(), nullptr);
      }));
  // Limited access gets an extra button that goes on with the photos already granted, without a
  // trip to the settings.
  if (limited)
    alert->addAction(UIAlertAction::actionWithTitle(vnqm_localizedStringForKey("Limit Alert Tips"),
                                                    UIAlertActionStyle::Default, [weak](UIAlertAction&) {
                                                      if (auto self = weak.lock()) self->presentPicker();
                                                    }));
  alert->addAction(UIAlertAction::actionWithTitle(vnqm_localizedStringForKey("Cancel"), UIAlertActionStyle::Cancel,
                                                  [weak](UIAlertAction&) {
                                                    auto self = weak.lock();
                                                    if (!self) return;
                                                    // With limited access codeStep has sent nothing, so
                                                    // this is the first answer the page gets.
                                                    self->toErrorCallback(self->pickCallbackId(), kCodeCancelled,
                                                                          self->errorMsgWithCode(kCodeCancelled));
                                                  }));
  if (auto root = rootViewController()) root->presentViewController(alert, true);
}

void ZPGallery::presentPicker() {
  // This can be reached from a permission answer or an alert button long after pick returned. By
  // then the page may have closed and cleared mOptions, or a picker may already be up.
  if (!mOptions || hasPendingOperation_) return;
  // The local pointer keeps the options alive for the whole call, even if mOptions is reset
  // meanwhile.
  const auto options = mOptions;
  if (JLDeviceOSInfo::systemVersion() <= 0) return presentSystemPicker(*options);
  // The manager is shared, so it is given this pick's options before the picker is built.
  VNQMImageManager::manager()->setOption(options);
  if (options->cropWidth > 0 && options->cropHeight >= 1) installCropCallbacks(options);
  auto delegate = std::static_pointer_cast<VNQMImagePickerControllerDelegate>(selfAs<ZPGallery>());
  auto picker = VNQMImagePickerController::initWithMaxImagesCount(options->maximum, 4, delegate);
  picker->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  configPicker(*picker, *options);
  // Stored before the presenting call, which takes its controller from shownPicker and not from an
  // argument.
  pickerController_ = picker;
  popImgaeControllerWithOptions(*options);
}

// The route through the system's own picker. The gallery is its delegate, so the result arrives in
// imagePickerController or imagePickerControllerDidCancel.
void ZPGallery::presentSystemPicker(const ZPGalleryOption& options) {
  auto picker = std::make_shared<UIImagePickerController>();
  picker->setSourceType(UIImagePickerControllerSourceType::PhotoLibrary);
  picker->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  picker->setDelegate(std::static_pointer_cast<UIImagePickerControllerDelegate>(selfAs<ZPGallery>()));
  // A filter of 2 allows movies only and 1 images only; any other value allows both, as in
  // configPicker.
  if (options.filters == 2) picker->setMediaTypes({kUTTypeMovie});
  else if (options.filters == 1) picker->setMediaTypes({kUTTypeImage});
  else picker->setMediaTypes({kUTTypeImage, kUTTypeMovie});
  systemPickerController_ = picker;
  popImgaeControllerWithOptions(options);
}

// A pick sets one of the two pointers and closePickerController clears both, so null means no
// picker is held.
std::shared_ptr<UIViewController> ZPGallery::shownPicker() const {
  if (systemPickerController_) return systemPickerController_;
  return pickerController_;
}

void ZPGallery::configPicker(VNQMImagePickerController& picker, const ZPGalleryOption& options) {
  // Cropping needs the crop option as well as a usable size; a size alone does not limit the pick
  // to one item below.
  const bool crop = options.crop.has_value() && options.cropWidth > 0 && options.cropHeight >= 1;
  picker.setAllowPickingVideo(options.filters != 1);
  picker.setAllowPickingImage(options.filters != 2);
  picker.setAllowPreview(true);
  // The picker must not close itself: this class takes it down, so that dismissal, answer and
  // clean-up happen in a fixed order.
  picker.setAutoDismiss(false);
  picker.setAllowTakeVideo(false);
  picker.setAllowTakePicture(false);
  picker.setAllowPickingGif(!crop);
  // With a maximum of 9, a multiple pick allows 9 items. The same pick with cropping allows 1, and
  // so does a pick that is not multiple.
  picker.setMaxImagesCount(crop ? 1 : options.multiple ? options.maximum : 1);
  if (options.filters != 1) picker.setAllowPickingMultipleVideo(true);
  if (options.filters == 2) picker.setAllowPickingOriginalPhoto(false);
  // Mode 0 takes away the choice of the original photo. Modes 1 and 2 leave that setting as it
  // stands, and 1 also starts with the original selected.
  if (options.compressMode == 0) picker.setAllowPickingOriginalPhoto(false);
  else if (options.compressMode != 1 && options.compressMode != 2) picker.setAllowPickingOriginalPhoto(true);
  if (options.compressMode == 1) picker.setIsSelectOriginalPhoto(true);
  // Set at every pick, so one originals-only pick does not bind the later ones.
  VNQMImageManager::manager()->setOriginImageOnly(options.compressMode == 1);
  picker.setShowSelectedIndex(true);

  // The list is a member and would otherwise still hold the assets of the previous pick.
  selectedAssets.clear();
  auto app = appContext();
  const std::string appID = app ? app->appInfo().appID : std::string();
  for (const auto& path : options.selected.value_or(std::vector<std::string>{})) {
    auto key = shortPath(pathOfFileURL(path), appID);  // a file URL the pick answered, or a plain path
    // A path without the app's id, or one that no entry is stored for, is skipped silently, so the
    // picker may open with fewer items selected than the page named.
    if (!key || !defalutSelectImages) continue;
    if (auto found = defalutSelectImages->find(*key); found != defalutSelectImages->end())
      selectedAssets.push_back(found->second);
  }
  if (!selectedAssets.empty()) picker.setSelectedAssets(selectedAssets);
}

// True only if the version, the popover class, the iPad idiom and a frame view to point at are all
// there. Callers rely on the last part when they use the frame's view without a check.
bool ZPGallery::usesPopover() const {
  auto frame = JSFrameContext();
  return JLDeviceOSInfo::systemVersion() <= 2 && ClassTable::shared().contains("UIPopoverController") &&
         UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad && frame && frame->view();
}

void ZPGallery::popImgaeControllerWithOptions(const ZPGalleryOption& options) {
  if (usesPopover()) {
    // A popover still held is used again; otherwise a new one is made around the stored picker.
    if (!popoverController_) popoverController_ = UIPopoverController::initWithContentViewController(shownPicker());
    popoverController_->setDelegate(std::static_pointer_cast<UIPopoverControllerDelegate>(selfAs<ZPGallery>()));
    auto view = JSFrameContext()->view();
    // A rectangle from the page may be pointed at from any side. The default one fixes the arrow
    // direction.
    if (options.rectValid)
      popoverController_->presentPopoverFromRect(options.rect, view, UIPopoverArrowDirectionAny, options.animation);
    else
      popoverController_->presentPopoverFromRect(defaultPopoverRect(), view, UIPopoverArrowDirectionUp, options.animation);
  } else if (auto root = rootViewController()) {
    root->presentViewController(shownPicker(), options.animation);
  }
  // From now on pick refuses new calls with code 7, until a cancel or closePickerController clears
  // the flag.
  hasPendingOperation_ = true;
}

CGRect ZPGallery::defaultPopoverRect() const {
  auto frame = JSFrameContext();
  auto view = frame ? frame->view() : nullptr;
  // In the frame view's own coordinates: its centre, 240 points up.
  const CGRect bounds = view ? view->bounds() : CGRectZero;
  // For bounds of 768 by 1024 the centre is (384, 512), so the popover points at (384, 272) with a
  // size of 1 by 1.
  return CGRectMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds) - 240, 1, 1);
}

// ---- cancel, over-maximum, popover, frame close ----

std::optional<Done> ZPGallery::qm_imagePickerControllerDidCancel(VNQMImagePickerController& picker) {
  // Holds a reference to this object, because dismissing the picker or answering the page could
  // release the last other one while the method still runs.
  auto self = selfAs<ZPGallery>();
  hasPendingOperation_ = false;
  if (popoverController_ && usesPopover()) dismissImagePickerController();
  else if (auto nav = picker.navigationController()) nav->dismissViewControllerAnimated(true);
  else picker.dismissViewControllerAnimated(true);
  // Has to come before closePickerController, which resets mOptions and with it the callback id.
  toErrorCallback(pickCallbackId(), cancelCode(), errorMsgWithCode(cancelCode()));
  closePickerController();
  return done;
}

std::optional<Done> ZPGallery::qm_imagePickerControllerPickOverMaxCount(VNQMImagePickerController&) {
  if (!mOptions || !mOptions->onmaxedCBId) return done;
  auto notice = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, int64_t{0});
  // The user can run into the maximum several times in one pick, so the callback stays open after
  // each notice.
  notice.setKeepCallback(true);
  toCallback(*mOptions->onmaxedCBId, notice.toJSONString());
  return done;
}

std::optional<Done> ZPGallery::imagePickerControllerDidCancel(UIImagePickerController& picker) {
  auto self = selfAs<ZPGallery>();
  // A late call from a picker that is no longer the current one must not end the present pick.
  if (&picker != systemPickerController_.get()) return done;
  // The system leaves its picker up and the pick open: take it down and answer.
  dismissImagePickerController();
  toErrorCallback(pickCallbackId(), cancelCode(), errorMsgWithCode(cancelCode()));
  closePickerController();
  return done;
}

std::optional<Done> ZPGallery::imagePickerController(UIImagePickerController& picker, const UIImagePickerMediaInfo& info) {
  auto self = selfAs<ZPGallery>();
  if (&picker != systemPickerController_.get() || !mOptions) return done;
  // Stays up while the file is written in the background; finishSystemPick hides it.
  progressOverlay_ = QLRUIWaitingView::showOverKeyWindow(true);
  std::weak_ptr<ZPGallery> weak = self;
  // The options and callback id are copied into the task, because the page may close and reset
  // mOptions before the file is written. The result returns to the main thread, where the views
  // are handled.
  QLRCore::runInBackgroud([weak, info, options = mOptions, callbackId = pickCallbackId()] {
    auto gallery = weak.lock();
    if (!gallery) return;
    auto path = gallery->writeSystemPick(info, *options);
    QLRCore::runInMainThread([weak, path, callbackId] {
      if (auto gallery = weak.lock()) gallery->finishSystemPick(path, callbackId);
    });
  });
  return done;
}

// Runs in the background and works from its arguments instead of mOptions. Whatever fails, it
// returns nothing, which finishSystemPick turns into code -5.
std::optional<std::string> ZPGallery::writeSystemPick(const UIImagePickerMediaInfo& info, const ZPGalleryOption& options) {
  auto app = appContext();
  if (!app) return std::nullopt;
  const bool movie = info.mediaType == kUTTypeMovie;
  std::vector<uint8_t> data;
  // A movie's bytes are copied as they are, while a picture is encoded anew as PNG. The file
  // extension chosen below follows the same split.
  if (movie) {
    if (info.mediaURL) data = readFileBytes(pathOfFileURL(*info.mediaURL)).value_or(std::vector<uint8_t>{});
  } else if (info.originalImage) {
    if (auto upright = info.originalImage->uprightCGImage()) data = UIImagePNGRepresentation(*UIImage::imageWithCGImage(upright));
  }
  // One exit covers a missing URL, an unreadable movie, a missing image and a failed conversion,
  // before a path is chosen or a folder made.
  if (data.empty()) return std::nullopt;
  const std::string path =
      JLPathUtil::absolutePath(options.savePath.value_or(""), movie ? "video_" : "photo_", movie ? "mov" : "png", *app);
  // The page names the file: outside the app's writable folders nothing is written.
  if (path.empty() || !JLPathUtil::allowsWritePath(path, *app)) return std::nullopt;
  std::error_code ec;
  // The error code is not looked at: if the folder could not be made, the write below fails and
  // gives the same result.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!writeFileAtomically(path, data.data(), data.size())) return std::nullopt;
  return path;
}

// The callback id comes as an argument, so the answer does not depend on mOptions still being
// there.
void ZPGallery::finishSystemPick(const std::optional<std::string>& path, const std::string& callbackId) {
  auto self = selfAs<ZPGallery>();
  if (progressOverlay_) progressOverlay_->hide(false);
  progressOverlay_.reset();
  // Needs the picker pointer and the animation option, so it runs before closePickerController
  // clears them.
  dismissImagePickerController();
  if (path) {
    toSucessCallback(callbackId, nlohmann::json{{"multiple", false}, {"files", {fileURLText(*path)}}});
  } else {
    toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, int64_t{-5}).toJSONString());
  }
  closePickerController();
}

// A popover that the user closes counts as a cancelled pick. Without a callback id nothing is
// sent, but the state is still cleared.
std::optional<Done> ZPGallery::popoverControllerDidDismissPopover(UIPopoverController&) {
  auto self = selfAs<ZPGallery>();
  dismissImagePickerController();
  if (mOptions && mOptions->callbackId) {
    popoverController_.reset();
    toErrorCallback(*mOptions->callbackId, cancelCode(), errorMsgWithCode(cancelCode()));
  }
  closePickerController();
  return done;
}

std::optional<Done> ZPGallery::popoverController(UIPopoverController&, CGRect& willRepositionPopoverToRect,
                                                 std::shared_ptr<UIView>&) {
  // When the popover has to move, a rectangle from the page is kept as given, while the default is
  // worked out again from the view's current bounds.
  willRepositionPopoverToRect = mOptions && mOptions->rectValid ? mOptions->rect : defaultPopoverRect();
  return done;
}

// Lets the page tell a user who changed their mind (-2) from one who left because the library is
// denied (8).
int64_t ZPGallery::cancelCode() const {
  const bool denied = JLDeviceOSInfo::systemVersion() > 0 && ALAssetsLibrary::authorizationStatus() == ALAuthorizationStatus::Denied;
  return denied ? kCodeDenied : kCodeCancelled;
}

// Takes down the view only. The pointers and options stay until closePickerController, which has
// to follow.
void ZPGallery::dismissImagePickerController() {
  const bool animated = mOptions ? mOptions->animation : true;
  if (popoverController_ && usesPopover()) {
    popoverController_->dismissPopoverAnimated(animated);
    // Later popover events then no longer reach this class as if the user had closed it.
    popoverController_->setDelegate({});
  } else if (auto shown = shownPicker()) {
    shown->dismissViewControllerAnimated(animated);
  }
  if (JLDeviceOSInfo::systemVersion() <= 1) UIApplication::sharedApplication()->setStatusBarStyle(0);
}

// The last step of a pick. Delegates are cleared before the pointers, since UIKit may keep a
// controller alive during its dismissal and it could still call back. Null checks make a second
// call harmless.
void ZPGallery::closePickerController() {
  hasPendingOperation_ = false;
  if (pickerController_) pickerController_->setPickerDelegate({});
  if (systemPickerController_) systemPickerController_->setDelegate({});
  if (popoverController_) popoverController_->setDelegate({});
  pickerController_.reset();
  systemPickerController_.reset();
  popoverController_.reset();
  mOptions.reset();
}

void ZPGallery::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  // Every page's plugins hear of every closing page: only this page's close closes its picker.
  if (!frame || frame != JSFrameContext()) return;
  auto self = selfAs<ZPGallery>();
  auto shown = shownPicker();
  // Asking for the view of a controller that has not loaded it would make UIKit load it, so
  // isViewLoaded is tested first. Nothing is sent, as the page is closing.
  if (shown && shown->isViewLoaded() && shown->view()->window()) dismissImagePickerController();
  closePickerController();
}

// ---- save: ----

void ZPGallery::save(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const PHAuthorizationStatus status = libraryStatus();
  if (status != PHAuthorizationStatus::NotDetermined) return saveWithStatus(status, command);
  std::weak_ptr<ZPGallery> weak = weakAs<ZPGallery>();
  // The command is copied into the handler, because the arguments are read only after the user has
  // answered.
  requestLibraryAccess([weak, command](PHAuthorizationStatus answered) {
    if (auto self = weak.lock()) self->saveWithStatus(answered, command);
  });
}

void ZPGallery::saveWithStatus(PHAuthorizationStatus status, const ZPMethod& command) {
  // The callback id is taken from the second argument, not from the command's own callback id as
  // in pick.
  const std::string callbackId = ZPPluginParamHelper::callbackIdValue(command.getArgumentAtIndex(1));
  switch (status) {
    case PHAuthorizationStatus::Restricted:
      return toErrorCallback(callbackId, kCodeSaveRestricted, vnqm_localizedStringForKey("No access: PHAuthorizationStatusRestricted"));
    case PHAuthorizationStatus::Denied:
      return toErrorCallback(callbackId, kCodeSaveDenied, vnqm_localizedStringForKey("No access: PHAuthorizationStatusDenied"));
    // Limited access is enough for adding an item, so with access levels the save goes on after a
    // log entry.
    case PHAuthorizationStatus::Limited:
      if (!hasAccessLevels()) return toErrorCallback(callbackId, kCodeBadSource, errorMsgWithCode(kCodeBadSource));
      SystemLog::write(vnqm_localizedStringForKey("User has authorized this application for limited photo library access"));
      break;
    case PHAuthorizationStatus::Authorized: break;
    default:
      if (!hasAccessLevels()) toErrorCallback(callbackId, kCodeBadSource, errorMsgWithCode(kCodeBadSource));
      return;
  }
  const auto& source = command.getArgumentAtIndex(0);
  // The type is tested first because get<std::string> throws on a JSON value that is not a string.
  if (!source.is_string() || source.get<std::string>().empty())
    return toErrorCallback(callbackId, kCodeBadSource, errorMsgWithCode(kCodeBadSource));
  const std::string text = source.get<std::string>();
  // Only network addresses are encoded: a local path names its file as the page wrote it.
  if (isNetworkURL(text)) return saveNetworkImage(vn_URLEncode(text), callbackId);
  auto app = appContext();
  auto frame = JSFrameContext();
  // Pages name only files the file feature lets them read.
  auto path = app ? JLPathUtil::h5Path2ReadablePath(text, frame ? frame->baseURL() : std::string(), *app) : std::nullopt;
  if (!path) return toErrorCallback(callbackId, kCodeBadSource, errorMsgWithCode(kCodeBadSource));
  // A folder, a fifo, a device or a file we may not read is no picture or movie to save.
  if (readableFileError(*path)) return toErrorCallback(callbackId, kCodeBadSource, errorMsgWithCode(kCodeBadSource));
  saveFile(*path, callbackId);
}

void ZPGallery::saveFile(const std::string& path, const std::string& callbackId) {
  auto media = AVURLAsset::URLAssetWithURL(path);
  // Only media that loads and has a video track is saved as video. The rest goes in as an image,
  // and the library's own error reports a file it cannot take.
  const bool video = !media->loadSynchronously() && !media->tracksWithMediaType(AVMediaTypeVideo).empty();
  // Filled by the library if the change fails. The call below waits for its end, so the block may
  // use local variables by reference.
  NSError error;
  // The request takes the plain path, so no escape in the URL text can change the name.
  const bool saved = PHPhotoLibrary::sharedPhotoLibrary().performChangesAndWait(
      [&] {
        if (video) PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(path);
        else PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path);
      },
      &error);
  if (!saved) return toErrorCallback(callbackId, error);
  toSucessCallback(callbackId, nlohmann::json{{"path", fileURLText(path)}});
}

void ZPGallery::saveNetworkImage(const std::string& url, const std::string& callbackId) {
  std::weak_ptr<ZPGallery> weak = weakAs<ZPGallery>();
  // Shared with the load handler, so the library object is still there when the data arrives.
  auto library = std::make_shared<ALAssetsLibrary>();
  QLRCoreImageLoader::loadImage(url, [weak, library, callbackId](std::optional<std::vector<uint8_t>> data, const std::string&) {
    auto self = weak.lock();
    if (!self) return;
    // A failed download is answered like a bad source, with -3.
    if (!data) return self->toErrorCallback(callbackId, kCodeBadSource, self->errorMsgWithCode(kCodeBadSource));
    library->writeImageDataToSavedPhotosAlbum(std::move(*data), [weak, callbackId](std::optional<std::string> assetURL,
                                                                                     std::optional<NSError> error) {
      auto self = weak.lock();
      if (!self) return;
      // A missing asset URL counts as a failure even without an error, and then a general error
      // with code -1 is sent.
      if (error || !assetURL)
        return self->toErrorCallback(callbackId, error.value_or(NSError::make("ALAssetsLibraryErrorDomain", -1)));
      // The path in this answer is the library's asset URL, whereas saveFile answers with a file
      // URL.
      self->toSucessCallback(callbackId, nlohmann::json{{"path", *assetURL}});
    });
  });
}

// ---- permission and texts ----

std::string ZPGallery::authorizationStatus() {
  // Folds the statuses into three words for the page: restricted reads as denied, and limited as
  // authorized because picking and saving still work.
  switch (libraryStatus()) {
    case PHAuthorizationStatus::Restricted:
    case PHAuthorizationStatus::Denied: return g_qlr_string_denied;
    case PHAuthorizationStatus::Authorized:
    case PHAuthorizationStatus::Limited: return g_qlr_string_authorized;
    default: return g_qlr_string_notDetermined;
  }
}

// Holds the texts of this class's own codes and leaves any other code to the base class.
std::string ZPGallery::errorMsgWithCode(int64_t code) {
  switch (code) {
    case kCodeCancelled: return "cancel";
    case kCodeBadSource: return "invalid path or source";
    case 1: return "Video export failed";
    case -5: return "Failed to save image";
    case kCodePending: return "a pick is pending";
    case kCodeDenied: return "access denied";
    default: return ZPPlugin::errorMsgWithCode(code);
  }
}

// Gives an empty string when no pick is held or the pick has no callback id. Background work has
// to read it early, before the options are cleared.
std::string ZPGallery::pickCallbackId() const {
  return mOptions && mOptions->callbackId ? *mOptions->callbackId : std::string();
}

void registerZPGallery(ClassTable& table) {
  using C = ZPGallery;
  // Methods are found by these strings, so renaming a C++ method does not change what callers use.
  // The authorization status is a class method and needs no gallery instance.
  table.add<ZPGallery>("ZPGallery", "ZPPlugin")
      .method("pick:", &C::pick)
      .method("save:", &C::save)
      .classMethod("authorizationStatus", &C::authorizationStatus);
}
