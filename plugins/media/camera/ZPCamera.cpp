/*
 * Takes photos and movies for a page with the system camera and answers the page's callback with a
 * page path or an error text. A call passes the permission questions, then the checks of camera
 * and target path, and only then shows a picker: in a popover, in a crop host or full screen. The
 * picker's delegate calls bring the media back, a background step writes the target file, and
 * finishCapture answers on the main thread. hasPendingOperation_, pickerController_ and mOptions
 * describe the one open capture, and further calls are refused while the flag is set.
 */
#include "plugins/media/camera/ZPCamera.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/base/JLDeviceOSInfo.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/widgets/QLRUIWaitingView.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/core/media/VNVideoInfoModel.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UIPopoverController.h"
#include "plugins/media/camera/ZPCameraPhoto.h"
#include "plugins/media/camera/ZPEmptyBlackViewController.h"
#include "plugins/media/camera/ZPImagePickerController.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPCameraOption.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kNoFilming = "No filming permission";
constexpr const char* kNoMicrophone = "No microphone permissions";
constexpr const char* kDeviceBusy = "device busy";
constexpr const char* kDeviceInvalid = "device invalid";
constexpr const char* kNoSupport = "no support";
constexpr const char* kCancel = "cancel";
// This text and the next are keys that go through dev() before the page sees them; the ones above
// are sent as they stand.
constexpr const char* kVideoExportFailed = "Video export failed";
constexpr const char* kImageSaveFailed = "Failed to save image";

using Mode = UIImagePickerControllerCameraCaptureMode;
using Source = UIImagePickerControllerSourceType;

std::string dev(const char* key) { return VNLocalizable::devLocalizedStringForKey(key); }

// A media URL as a path ("file://" and escapes taken off).
std::string pathOfURL(const std::string& url) {
  // A plain path is returned untouched, so a percent sign in it keeps its meaning.
  if (url.rfind("file://", 0) != 0) return url;
  const std::string rest = url.substr(7);
  return NSStringEncoding::stringByRemovingPercentEncoding(rest).value_or(rest);
}

// The picker's presenter (its parent when it has none) takes it down.
void dismissPicker(UIImagePickerController& picker, bool animated) {
  auto presenter = picker.presentingViewController();
  if (!presenter) presenter = picker.parentViewController();
  if (presenter) presenter->dismissViewControllerAnimated(animated);
}

// Whether the chosen camera exists and takes the capture mode, through the per-camera
// queries or, on systems without them, the camera source's.
const char* cameraRefusal(UIImagePickerControllerCameraDevice device, int64_t captureMode) {
  // Mode 0 is a movie and 1 a photo. The result is nullptr when the capture may go ahead,
  // otherwise the text to answer with.
  const bool video = captureMode == 0;
  if (UIImagePickerController::respondsToCameraDeviceQueries()) {
    if (!UIImagePickerController::isCameraDeviceAvailable(device)) return kDeviceInvalid;
    const auto modes = UIImagePickerController::availableCaptureModesForCameraDevice(device);
    return std::count(modes.begin(), modes.end(), video ? Mode::Video : Mode::Photo) ? nullptr : kNoSupport;
  }
  // Here the system knows the camera only as one source, so the chosen device plays no part and
  // the media types stand in for the capture modes.
  if (!UIImagePickerController::isSourceTypeAvailable(Source::Camera)) return kDeviceInvalid;
  const auto types = UIImagePickerController::availableMediaTypesForSourceType(Source::Camera);
  return std::count(types.begin(), types.end(), video ? kUTTypeMovie : kUTTypeImage) ? nullptr : kNoSupport;
}
}  // namespace

// ---- actions ----

ZPSyncResult ZPCamera::getCamera(const ZPMethod&) { return std::nullopt; }

void ZPCamera::captureImage(const ZPMethod& command) { capture(command, 1); }

void ZPCamera::startVideoCapture(const ZPMethod& command) { capture(command, 0); }

void ZPCamera::capture(const ZPMethod& command, int64_t captureMode) {
  // Without an argument array the call is dropped and nothing is answered.
  if (!command.arguments.is_array()) return;
  std::weak_ptr<ZPCamera> weak = weakAs<ZPCamera>();
  // The user may take any time over a permission question, so the callback keeps its own copy of
  // the call and only a weak hold on the plugin, which may be gone by then.
  authorize(captureMode == 0, [weak, command, captureMode](bool granted, const char* refusal) {
    auto self = weak.lock();
    if (!self) return;
    if (!granted) return self->result(2, refusal, command.callbackId());
    self->openCamera(command, captureMode);
  });
}

void ZPCamera::stopVideoCapture(const ZPMethod&) {
  // Does nothing when no capture is open. The page gets no answer to the stop itself; the finished
  // movie arrives through imagePickerController and answers the call that started it.
  if (hasPendingOperation_ && pickerController_) pickerController_->stopVideoCapture();
}

std::string ZPCamera::authorizationStatusForVideoType() {
  // Restricted is told to pages as denied, and any status not named here as not determined.
  switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo)) {
    case AVAuthorizationStatus::Restricted:
    case AVAuthorizationStatus::Denied: return g_qlr_string_denied;
    case AVAuthorizationStatus::Authorized: return g_qlr_string_authorized;
    default: return g_qlr_string_notDetermined;
  }
}

// Asks for the camera first and for the microphone only once the camera is granted. `completion`
// may run before this returns or much later, after the user's answer; its refusal text is nullptr
// when access is granted.
void ZPCamera::authorize(bool video, std::function<void(bool granted, const char* refusal)> completion) {
  auto microphone = [video, completion] {
    // A photo has no sound, so the camera's permission is enough.
    if (!video) return completion(true, nullptr);
    switch (AVAudioSession::sharedInstance().recordPermission()) {
      case AVAudioSessionRecordPermission::Denied: return completion(false, kNoMicrophone);
      case AVAudioSessionRecordPermission::Granted: return completion(true, nullptr);
      case AVAudioSessionRecordPermission::Undetermined: {
        // A session of its own asks, so the shared session's category stays as the players set it.
        auto session = std::make_shared<AVAudioSession>();
        session->setCategory(AVAudioSessionCategoryPlayAndRecord);
        // The callback holds the session because nothing else owns it once this method has
        // returned.
        session->requestRecordPermission([session, completion](bool granted) {
          completion(granted, granted ? nullptr : kNoMicrophone);
        });
        return;
      }
    }
    // Reached only with a record permission outside the three cases above, which counts as
    // refused.
    completion(false, kNoMicrophone);
  };
  // Systems that cannot report a camera status skip that question and go straight on to the
  // microphone.
  if (!AVCaptureDevice::respondsToAuthorizationStatusForMediaType()) return microphone();
  switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo)) {
    case AVAuthorizationStatus::Restricted:
    case AVAuthorizationStatus::Denied: return completion(false, kNoFilming);
    case AVAuthorizationStatus::Authorized: return microphone();
    case AVAuthorizationStatus::NotDetermined:
      AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [microphone, completion](bool granted) {
        if (granted) microphone();
        else completion(false, kNoFilming);
      });
      return;
  }
  // Any other status answers nothing, as the platform's camera has none.
}

// ---- opening the camera ----

void ZPCamera::openCamera(const ZPMethod& call, int64_t captureMode) {
  auto options = ZPCameraOption::optionWithJSON(call.getArgumentAtIndex(1));
  options->captureMode = captureMode;
  const std::string callbackId = call.callbackId();
  if (!callbackId.empty()) options->callbackId = callbackId;
  // Refused before the open capture's options change, so its cancel still reaches its page.
  if (hasPendingOperation_) return result(2, kDeviceBusy, callbackId);
  mOptions = options;
  // Only a crop capture keeps its call beyond this method; a cancel on the camera clears it.
  if (isCropCapture(*options)) command = call;
  const auto device = static_cast<UIImagePickerControllerCameraDevice>(options->cameraDevice);
  // A refusal here or below returns before hasPendingOperation_ is set, so the next call can start
  // afresh.
  if (const char* refusal = cameraRefusal(device, captureMode)) return result(2, refusal, callbackId);

  // The page names the file: it must lie where pages may write, or nothing is taken.
  const bool photo = captureMode == 1;
  auto app = appContext();
  // The prefix and the extension go in with the page's savePath. Encoding type 1 gives a jpg name
  // and any other type png; movies are named mp4.
  const std::string target =
      app ? JLPathUtil::absolutePath(options->savePath.value_or(""), photo ? "photo_" : "video_",
                                     photo ? (options->encodingType == 1 ? g_qlr_string_jpg : g_qlr_string_png) : "mp4",
                                     *app)
          : std::string();
  // The order matters: without an app the target is empty, so the second test, which dereferences
  // `app`, is not reached.
  if (target.empty() || !JLPathUtil::allowsWritePath(target, *app))
    return result(2, dev(photo ? kImageSaveFailed : kVideoExportFailed), callbackId);

  auto picker = std::make_shared<ZPImagePickerController>();
  picker->setDelegate(std::static_pointer_cast<UIImagePickerControllerDelegate>(selfAs<ZPCamera>()));
  picker->setCallbackId(callbackId);
  picker->setAnimated(true);
  picker->setSourceType(Source::Camera);
  picker->setCameraDevice(device);
  picker->setVideoQuality(options->resolution);
  // The export preset exists from iOS 11 on. Current asks for the picture in the form it has,
  // without conversion to a more compatible one.
  if (Device::current().systemMajorVersion() >= 11)
    picker->setImageExportPreset(UIImagePickerControllerImageURLExportPreset::Current);
  picker->setMediaTypes({photo ? kUTTypeImage : kUTTypeMovie});
  // The picker carries the target and the callback id, so the background steps can read them from
  // it even after the plugin's own fields have changed.
  picker->setSaveFileName(target);
  if (photo) saveFileName = target;
  else picker->setVideoMaximumDuration(options->videoMaximumDuration);
  // An existing host is kept, so that opening the camera again for the same crop does not replace
  // it.
  if (isCropCapture(*options) && !emptyViewController_) {
    emptyViewController_ = std::make_shared<ZPEmptyBlackViewController>();
    emptyViewController_->view()->setBackgroundColor(UIColor::clearColor());
  }
  // Set before the picker is shown, because delegate calls are accepted only from the picker held
  // here.
  pickerController_ = picker;
  present(picker, *options);
  // From here on other captures are answered "device busy", until a finish, a cancel, a dismissed
  // popover or the page's closing clears the flag.
  hasPendingOperation_ = true;
}

void ZPCamera::present(const std::shared_ptr<ZPImagePickerController>& picker, const ZPCameraOption& options) {
  auto frame = JSFrameContext();
  auto frameView = frame ? frame->view() : nullptr;
  const bool tablet = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad;
  if (JLDeviceOSInfo::systemVersion() <= 2 && ClassTable::shared().contains("UIPopoverController") && tablet && frameView) {
    // The picker and its popover hold each other, so each path that ends a popover capture sets
    // the picker's popover to null.
    if (!picker->popoverController()) picker->setPopoverController(UIPopoverController::initWithContentViewController(picker));
    picker->setPopoverSupported(true);
    auto popover = picker->popoverController();
    popover->setDelegate(std::static_pointer_cast<UIPopoverControllerDelegate>(selfAs<ZPCamera>()));
    // With the page's own rectangle the arrow may point any way; the default rectangle always gets
    // an upward arrow, which puts the camera below it.
    if (options.rectValid)
      popover->presentPopoverFromRect(options.rect, frameView, UIPopoverArrowDirectionAny, options.animation);
    else
      popover->presentPopoverFromRect(defaultPopoverRect(), frameView, UIPopoverArrowDirectionUp, options.animation);
    // The popover wins over crop mode: no crop host is set up here, and imagePickerController
    // later processes such a photo like a plain one.
    return;
  }
  if (isCropCapture(options)) return presentInCropHost(picker);
  presentViewController(picker, options.animation);
}

CGRect ZPCamera::defaultPopoverRect() const {
  auto frame = JSFrameContext();
  auto view = frame ? frame->view() : nullptr;
  // The popover's rectangle is in the frame view's own coordinates: its centre there.
  const CGRect bounds = view ? view->bounds() : CGRectZero;
  const CGPoint center = CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds));
  const int64_t orientation = UIDevice::currentDevice().orientation();
  // 3 and 4 are the two landscape values of the device orientation. Others, such as lying flat or
  // unknown, are treated as portrait.
  const bool landscape = orientation == 3 || orientation == 4;
  // A one-point anchor above the centre. A portrait view of 768x1024 has its centre at (384, 512),
  // which gives (384, 272); in landscape, 1024x768 gives (512, 224).
  return CGRectMake(center.x, center.y - (landscape ? 160 : 240), 1, 1);
}

// ---- what the picker delivers ----

// Every capture outside the popover path, crop mode or not: the editor and the picker read
// the crop fields from the image manager's option.
std::shared_ptr<ZPGalleryOption> ZPCamera::handOptionToPicker() {
  // A fresh option each time, so the crop of an earlier capture cannot linger in the shared
  // manager. Without mOptions the defaults are handed over.
  auto option = std::make_shared<ZPGalleryOption>();
  if (mOptions) {
    option->crop = mOptions->crop;
    option->cropWidth = mOptions->cropWidth;
    option->cropHeight = mOptions->cropHeight;
    option->resize = mOptions->resize;
    option->quality = mOptions->quality;
    option->saveToAlbum = mOptions->saveToAlbum;
  }
  VNQMImageManager::manager()->setOption(option);
  return option;
}

std::optional<Done> ZPCamera::imagePickerController(UIImagePickerController& picker,
                                                    const UIImagePickerMediaInfo& info) {
  // Holds the plugin for the length of this call, since the steps below let go of delegates and
  // controllers that lead back to it.
  auto self = selfAs<ZPCamera>();
  auto zp = pickerController_;
  // A late call from a picker that has been replaced or closed is ignored, so it cannot disturb
  // the capture now open.
  if (!zp || zp.get() != &picker) return done;
  const bool movie = info.mediaType == kUTTypeMovie;
  // Only movies show the waiting view, as copying or compressing them can take a while.
  // finishCapture takes it down.
  if (movie) progressOverlay_ = QLRUIWaitingView::showOverKeyWindow(true);
  if (auto popover = zp->popoverController()) {
    popover->dismissPopoverAnimated(true);
    // Without its delegate the closing popover can no longer report itself as dismissed by the
    // user, which would release this capture while its file is still being written.
    popover->setDelegate({});
    zp->setPopoverController(nullptr);
  } else {
    auto galleryOption = handOptionToPicker();
    // A crop capture's photo goes to the size editor, which answers through the crop callbacks.
    if (!movie && mOptions && isCropCapture(*mOptions)) {
      // The capture stays pending while the editor is open, so other calls are still refused as
      // busy.
      prepareCrop(info.originalImage, galleryOption);
      return done;
    }
    dismissPicker(*zp, true);
  }
  // The background step gets its own hold on these options, so a later change of mOptions does not
  // reach work already under way.
  auto options = mOptions ? mOptions : std::make_shared<ZPCameraOption>();
  std::weak_ptr<ZPCamera> weak = self;
  if (movie) {
    // The work owns the picker for its target name and callback id, but holds the plugin weakly:
    // if the plugin is gone before the work starts, nothing is processed.
    QLRCore::runInBackgroud([weak, url = info.mediaURL, options, zp] {
      if (auto camera = weak.lock()) camera->processVideo(url, options, zp);
    });
  } else {
    tempImage = info.originalImage;
    QLRCore::runInBackgroud([weak, image = info.originalImage, options, zp] {
      if (auto camera = weak.lock()) camera->processPhoto(image, options, zp);
    });
  }
  return done;
}

void ZPCamera::processPhoto(std::shared_ptr<UIImage> image, std::shared_ptr<ZPCameraOption> options,
                            std::shared_ptr<ZPImagePickerController> picker) {
  // Runs in the background. Only plain values go on to the main thread, where the plugin's fields
  // and the page's callback are handled.
  const bool written = writeCameraPhoto(image, *options, picker->saveFileName());
  const std::string callbackId = picker->callbackId();
  const std::string page = written ? pagePath(picker->saveFileName()) : dev(kImageSaveFailed);
  std::weak_ptr<ZPCamera> weak = weakAs<ZPCamera>();
  QLRCore::runInMainThread([weak, written, page, callbackId] {
    if (auto self = weak.lock()) self->finishCapture(written ? 1 : 2, page, callbackId);
  });
}

void ZPCamera::processVideo(std::optional<std::string> mediaURL, std::shared_ptr<ZPCameraOption> options,
                            std::shared_ptr<ZPImagePickerController> picker) {
  const std::string target = picker->saveFileName();
  // The picker may deliver no URL; the missing value leads to a failure answer and leaves nothing
  // to delete.
  const std::optional<std::string> media = mediaURL ? std::optional(pathOfURL(*mediaURL)) : std::nullopt;
  std::weak_ptr<ZPCamera> weak = weakAs<ZPCamera>();
  // The recording is the app's to delete, with the thumbnail the system may leave beside it.
  auto finish = [weak, media, target, callbackId = picker->callbackId()](bool ok) {
    std::error_code ec;
    if (media) {
      // The error code keeps a missing file from throwing. For "/tmp/a.mov" the second call
      // removes "/tmp/a.largeThumbnail", which often will not exist.
      fs::remove(*media, ec);
      fs::remove(fs::path(*media).replace_extension("largeThumbnail"), ec);
    }
    const std::string message = ok ? std::string() : dev(kVideoExportFailed);
    QLRCore::runInMainThread([weak, ok, message, target, callbackId] {
      if (auto self = weak.lock()) self->finishCapture(ok ? 1 : 2, ok ? self->pagePath(target) : message, callbackId);
    });
  };
  if (!media) return finish(false);
  if (options->videoCompress) {
    // `finish` is copied into the callback because the compression may answer after this method
    // has returned. An answer without tempFilePath counts as a failure.
    VNVideoInfoModel::compressVideoWithVideoUrl(*media, target, [finish](const nlohmann::json& answer) {
      finish(answer.is_object() && answer.contains("tempFilePath"));
    });
    return;
  }
  std::error_code ec;
  const bool copied = fs::copy_file(*media, target, ec) && !ec;
  if (!copied) fs::remove(target, ec);  // a fresh name: only a part of the copy could be there
  finish(copied);
}

// The common end of processed captures, reached through runInMainThread because it touches the
// waiting view. Status 1 carries a page path, 2 an error text. mOptions stays as it is until the
// next openCamera replaces it.
void ZPCamera::finishCapture(int64_t status, const std::string& message, const std::string& callbackId) {
  if (progressOverlay_) progressOverlay_->hide(false);
  progressOverlay_.reset();
  tempImage.reset();
  if (auto app = appContext()) app->appWindow().recoveryCrashWebview();
  result(status, message, callbackId);
  hasPendingOperation_ = false;
  pickerController_.reset();
}

// ---- cancel, popover, frame close ----

std::optional<Done> ZPCamera::imagePickerControllerDidCancel(UIImagePickerController& picker) {
  auto self = selfAs<ZPCamera>();
  auto zp = pickerController_;
  if (!zp || zp.get() != &picker) return done;
  if (auto popover = zp->popoverController()) {
    popover->dismissPopoverAnimated(zp->animated());
    popover->setDelegate({});
    zp->setPopoverController(nullptr);
  } else if (emptyViewController_ && emptyViewController_->imagePicker() == zp) {
    // The picker sits inside the crop host here, so the host has to be dismissed and not the
    // picker.
    emptyViewController_->dismissViewControllerAnimated(false);
  } else {
    dismissPicker(*zp, zp->animated());
  }
  // A picker on its way out must not report a second cancel.
  zp->setDelegate({});
  pickerController_.reset();
  // Cleared before the page hears of the cancel, so a new capture started in reply is not refused
  // as busy.
  hasPendingOperation_ = false;
  // The id comes from mOptions, which a call refused as busy leaves alone; this is why openCamera
  // makes that check before it stores new options.
  result(2, kCancel, mOptions ? mOptions->callbackId.value_or("") : std::string());
  mOptions.reset();
  command.reset();
  emptyViewController_.reset();
  saveFileName.clear();
  editCanceled_ = false;
  return done;
}

std::optional<Done> ZPCamera::popoverControllerDidDismissPopover(UIPopoverController& popover) {
  auto self = selfAs<ZPCamera>();
  popover.dismissPopoverAnimated(true);
  popover.setDelegate({});
  // The other ending paths set the popover to null themselves. One still attached means the user
  // closed it with a tap outside, and only then is a cancel answered.
  if (auto zp = pickerController_; zp && zp->popoverController()) {
    zp->setPopoverController(nullptr);  // the popover holds the picker
    result(2, kCancel, zp->callbackId());
  }
  hasPendingOperation_ = false;
  pickerController_.reset();
  return done;
}

std::optional<Done> ZPCamera::popoverController(UIPopoverController&, CGRect& willRepositionPopoverToRect,
                                                std::shared_ptr<UIView>&) {
  // When the popover has to move, for instance after a rotation, the rectangle is chosen by the
  // same rule as in present; the default one is worked out anew from the current bounds and
  // orientation.
  willRepositionPopoverToRect = mOptions && mOptions->rectValid ? mOptions->rect : defaultPopoverRect();
  return done;
}

// Takes the camera down without answering the page, for a page that is going away itself.
void ZPCamera::dismissImagePickerController() {
  const bool animated = mOptions ? mOptions->animation : true;
  auto zp = pickerController_;
  if (zp && zp->popoverController()) {
    zp->popoverController()->dismissPopoverAnimated(animated);
    zp->popoverController()->setDelegate({});
    zp->setPopoverController(nullptr);  // the popover holds the picker
  } else {
    // This reads pickerController_ to find what to dismiss, so the field may only be reset
    // afterwards.
    dismissViewControllerAnimated(animated);
  }
  hasPendingOperation_ = false;
  pickerController_.reset();
}

void ZPCamera::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  // Every page's plugins hear of every closing page: only this page's close closes its camera.
  auto own = JSFrameContext();
  // A null frame is ruled out first; otherwise it would match a plugin whose own frame is already
  // gone.
  if (!frame || frame != own) return;
  if (pickerController_) dismissImagePickerController();
  setJSFrameContext(nullptr);
}

// ---- helpers ----

std::string ZPCamera::errorMsgWithCode(int64_t code) {
  // Code -5 has a text of its own here, and other codes are left to the base class.
  if (code == -5) return dev(kImageSaveFailed);
  return ZPPlugin::errorMsgWithCode(code);
}

void ZPCamera::result(int64_t status, const std::string& message, const std::string& callBackId) {
  // A call without a callback id wants no answer, so callers need not check for one.
  if (callBackId.empty()) return;
  // A success carries the message alone, an error the code 2 with its text: result(2, "cancel",
  // id) reaches the page as code 2 and "cancel".
  const auto answer = status == QLRPluginResultStatusOK ? QLRPluginResult::resultWithStatus(status, message)
                                                        : QLRPluginResult::resultWithStatus(status, 2, message);
  toCallback(callBackId, answer.toJSONString());
}

void ZPCamera::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
  auto core = QLRCore::Instance();
  auto presenter = core ? core->persentViewController() : nullptr;
  // A controller that is already presenting cannot present another one, so the controller now
  // showing takes over. If none is found either, nothing is shown.
  if (!presenter || presenter->presentedViewController()) presenter = vn_findCurrentShowingViewController();
  if (presenter) presenter->presentViewController(controller, animated);
}

void ZPCamera::dismissViewControllerAnimated(bool animated) {
  // In crop mode the host is what was presented.
  if (emptyViewController_ && emptyViewController_->presentingViewController())
    emptyViewController_->dismissViewControllerAnimated(animated);
  else if (auto zp = pickerController_)
    dismissPicker(*zp, animated);
}

std::string ZPCamera::pagePath(const std::string& sysPath) const {
  // Turns a sandbox path back into the form pages use, such as "_doc/photo_1.jpg". Without an app
  // or a matching page path, the system path is returned unchanged.
  auto app = appContext();
  auto page = app ? JLPathUtil::relativePath(sysPath, *app) : std::nullopt;
  return page.value_or(sysPath);
}

void registerZPCamera(ClassTable& table) {
  using C = ZPCamera;
  // Pages reach these methods by name: the action "captureImage" finds "captureImage:". Renaming
  // an entry here therefore breaks the pages that call it. The status query is a class method and
  // needs no camera instance.
  table.add<ZPCamera>("ZPCamera", "ZPPlugin")
      .method("getCamera:", &C::getCamera)
      .method("captureImage:", &C::captureImage)
      .method("startVideoCapture:", &C::startVideoCapture)
      .method("stopVideoCapture:", &C::stopVideoCapture)
      .classMethod("authorizationStatusForVideoType", &C::authorizationStatusForVideoType);
}
