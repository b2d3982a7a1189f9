#pragma once
// The camera feature: takes a photo or records a video with the system camera picker,
// writes it into the app's sandbox ("photo_" and "video_" files) and answers the page with
// the file's page path. Photos are resized by the requested resolution and, unless the page
// takes originals only, shrunk to a shorter side of 1080 at JPEG 0.5; videos are compressed
// by the core's compressor or copied. On older tablets the picker shows in a popover.
// Actions, picker and popover calls run on the main thread; photos and videos are processed
// on the core's background queue and answered through the main thread. Owned by the core,
// one per page.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/ui/UIImagePickerControllerDelegate.h"
#include "platform/ui/UIPopoverControllerDelegate.h"

class ClassTable;
class QLRUIWaitingView;
class UIImage;
class UIView;
class UIViewController;
class ZPImagePickerController;
struct ZPCameraOption;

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

  // ---- picker and popover ----
  std::optional<Done> imagePickerController(UIImagePickerController& picker,
                                            const UIImagePickerMediaInfo& didFinishPickingMediaWithInfo) override;
  std::optional<Done> imagePickerControllerDidCancel(UIImagePickerController& picker) override;
  std::optional<Done> popoverControllerDidDismissPopover(UIPopoverController& popover) override;
  std::optional<Done> popoverController(UIPopoverController& popover, CGRect& willRepositionPopoverToRect,
                                        std::shared_ptr<UIView>& inView) override;

  // Status 1 with the text, or status 2 with an error object of code 2 and the text.
  void result(int64_t status, const std::string& message, const std::string& callBackId);
  // Closes an open picker (frame close): its popover, or the presentation; forgets the page.
  void dismissImagePickerController();

  bool hasPendingOperation() const { return hasPendingOperation_; }
  std::shared_ptr<ZPImagePickerController> pickerController() const { return pickerController_; }
  std::shared_ptr<ZPCameraOption> TEST_options() const { return mOptions; }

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
  void handOptionToPicker();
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
  std::shared_ptr<QLRUIWaitingView> progressOverlay_;  // over the key window while a movie is processed
};

void registerZPCamera(ClassTable& table);
