#pragma once
// The camera feature: takes a photo or records a video with the system camera picker,
// writes it into the app's sandbox ("photo_" and "video_" files) and answers the page with
// the file's page path. Photos are resized by the requested resolution and, unless the page
// takes originals only, shrunk to a shorter side of 1080 at JPEG 0.5; videos are compressed
// by the core's compressor or copied. On older tablets the picker shows in a popover.
// Actions, picker and popover calls run on the main thread; photos and videos are processed
// on the core's background queue and answered through the main thread. A fixed-size crop
// ("crop" with a width and a height) shows the camera inside a full-screen host and hands the
// photo to the photo editor's size editor; the crop callbacks answer (ZPCameraCrop.cpp).
// Owned by the core, one per page.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/base/ZPMethod.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/ui/UIImagePickerControllerDelegate.h"
#include "platform/ui/UIPopoverControllerDelegate.h"

class ClassTable;
class QLRUIWaitingView;
class UIImage;
class UIView;
class UIViewController;
class ZPEmptyBlackViewController;
class ZPImagePickerController;
struct NSError;
struct ZPCameraOption;
struct ZPGalleryOption;

class ZPCamera : public ZPPlugin, public UIImagePickerControllerDelegate, public UIPopoverControllerDelegate {
 public:
  // ---- actions ----
  ZPSyncResult getCamera(const ZPMethod& command);         // answers nothing
  void captureImage(const ZPMethod& command);              // [callback id, options]
  void startVideoCapture(const ZPMethod& command);         // [callback id, options]
  void stopVideoCapture(const ZPMethod& command);          // ends the open picker's recording
  // The camera permission as the core's texts: "authorized", "denied" or "notDetermined".
  static std::string authorizationStatusForVideoType();

  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;
  // -5: a crop that could not be finished.
  std::string errorMsgWithCode(int64_t code) override;

  // ---- picker and popover ----
  std::optional<Done> imagePickerController(UIImagePickerController& picker,
                                            const UIImagePickerMediaInfo& didFinishPickingMediaWithInfo) override;
  std::optional<Done> imagePickerControllerDidCancel(UIImagePickerController& picker) override;
  std::optional<Done> popoverControllerDidDismissPopover(UIPopoverController& popover) override;
  std::optional<Done> popoverController(UIPopoverController& popover, CGRect& willRepositionPopoverToRect,
                                        std::shared_ptr<UIView>& inView) override;

  // Status 1 with the text, or status 2 with an error object of code 2 and the text.
  void result(int64_t status, const std::string& message, const std::string& callBackId);
  // Closes an open picker (frame close, crop failure): its popover, or the presentation. The
  // page stays, so a later capture from it is still answered.
  void dismissImagePickerController();

  bool hasPendingOperation() const { return hasPendingOperation_; }
  std::shared_ptr<ZPImagePickerController> pickerController() const { return pickerController_; }
  std::shared_ptr<ZPCameraOption> TEST_options() const { return mOptions; }
  std::shared_ptr<ZPEmptyBlackViewController> emptyViewController() const { return emptyViewController_; }
  bool editCanceled() const { return editCanceled_; }

 private:
  // Photos (capture mode 1) and videos (0): authorised, then opened.
  void capture(const ZPMethod& command, int64_t captureMode);
  // The camera's then the microphone's permission (the microphone for videos only); the
  // completion hears YES, or the refusal's text.
  void authorize(bool video, std::function<void(bool granted, const char* refusal)> completion);
  // Parses the call's options and opens the camera, or answers why not.
  void openCamera(const ZPMethod& command, int64_t captureMode);
  void present(const std::shared_ptr<ZPImagePickerController>& picker, const ZPCameraOption& options);
  CGRect defaultPopoverRect() const;
  // The image manager's option for the picker and the editor, made from the camera's.
  std::shared_ptr<ZPGalleryOption> handOptionToPicker();

  // ---- fixed-size crop (ZPCameraCrop.cpp) ----
  // A photo capture whose options ask for a fixed-size crop.
  bool isCropCapture(const ZPCameraOption& options) const;
  // The picker's view inside the host, which is presented unless it is still up.
  void presentInCropHost(const std::shared_ptr<ZPImagePickerController>& picker);
  // Installs the three crop callbacks and pushes the size editor on the picker.
  void prepareCrop(const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPGalleryOption>& galleryOption);
  // The callbacks' work. A failure answers -5 from the calling thread and closes the host.
  void cropFailed(const std::string& callbackId);
  void cropCancelled(const std::shared_ptr<UIViewController>& editor);
  void cropSucceeded(const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPCameraOption>& options,
                     const std::string& target, bool saveToAlbum);
  void finishCrop();
  void processPhoto(std::shared_ptr<UIImage> image, std::shared_ptr<ZPCameraOption> options,
                    std::shared_ptr<ZPImagePickerController> picker);
  void processVideo(std::optional<std::string> mediaURL, std::shared_ptr<ZPCameraOption> options,
                    std::shared_ptr<ZPImagePickerController> picker);
  // The end of a photo or video: on the main thread, the answer and an idle plugin.
  void finishCapture(int64_t status, const std::string& message, const std::string& callbackId);
  // Through the core's presenting controller (else the controller on display).
  void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
  void dismissViewControllerAnimated(bool animated);
  std::string pagePath(const std::string& sysPath) const;

  // main thread
  bool hasPendingOperation_ = false;
  std::shared_ptr<ZPImagePickerController> pickerController_;
  std::shared_ptr<ZPCameraOption> mOptions;
  std::shared_ptr<UIImage> tempImage;
  std::string saveFileName;
  std::optional<ZPMethod> command;  // a crop capture's call, to open the camera again after an editor cancel
  std::shared_ptr<ZPEmptyBlackViewController> emptyViewController_;
  bool editCanceled_ = false;  // the host is still up: the next crop capture only exchanges the picker
  std::shared_ptr<QLRUIWaitingView> progressOverlay_;  // over the key window while a movie is processed
};

void registerZPCamera(ClassTable& table);
