#pragma once
// The system's image picker with the camera source: a full-screen camera screen (the root of
// this navigation controller) that takes photos or records movies with the chosen camera as
// the simulated user acts (platform/device Camera), and tells its delegate what was taken:
// the original image (EXIF orientation kept), or the movie copied into the temporary folder;
// or that the user cancelled. Once it has told, it takes nothing more. A recording stops by
// itself after the maximum duration, on the hand-driven clock. Main thread only; whoever
// presents it owns it, the delegate is weak.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UINavigationController.h"

struct CameraAction;
class UIImagePickerControllerDelegate;
struct UIImagePickerMediaInfo;

enum class UIImagePickerControllerSourceType : int64_t { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class UIImagePickerControllerCameraDevice : int64_t { Rear = 0, Front = 1 };
enum class UIImagePickerControllerCameraCaptureMode : int64_t { Photo = 0, Video = 1 };
// UIImagePickerControllerQualityType: 0 high, 1 medium, 2 low, 3 640x480, 4 1280x720, 5 960x540.
inline constexpr int64_t UIImagePickerControllerQualityTypeIFrame1280x720 = 4;
enum class UIImagePickerControllerImageURLExportPreset : int64_t { Compatible = 0, Current = 1 };

class UIImagePickerController : public UINavigationController {
 public:
  UIImagePickerController();
  ~UIImagePickerController() override;

  // ---- what the device offers ----
  static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);
  static bool isCameraDeviceAvailable(UIImagePickerControllerCameraDevice cameraDevice);
  // Empty for a camera the device does not have.
  static std::vector<UIImagePickerControllerCameraCaptureMode> availableCaptureModesForCameraDevice(
      UIImagePickerControllerCameraDevice cameraDevice);
  static std::vector<std::string> availableMediaTypesForSourceType(UIImagePickerControllerSourceType sourceType);
  // Systems before 4 answer neither of the per-camera queries.
  static bool respondsToCameraDeviceQueries();

  // ---- settings ----
  UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
  // The camera covers the whole screen when presented, as on the platform.
  void setSourceType(UIImagePickerControllerSourceType type);
  UIImagePickerControllerCameraDevice cameraDevice() const { return cameraDevice_; }
  void setCameraDevice(UIImagePickerControllerCameraDevice device) { cameraDevice_ = device; }
  UIImagePickerControllerCameraCaptureMode cameraCaptureMode() const { return captureMode_; }
  void setCameraCaptureMode(UIImagePickerControllerCameraCaptureMode mode) { captureMode_ = mode; }
  // Media types (kUTTypeImage, kUTTypeMovie); movies only makes the capture mode video and
  // images only photo, as on the platform.
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types);
  int64_t videoQuality() const { return videoQuality_; }
  void setVideoQuality(int64_t quality) { videoQuality_ = quality; }
  // Seconds; a recording stops by itself then (none when not above 0).
  double videoMaximumDuration() const { return videoMaximumDuration_; }
  void setVideoMaximumDuration(double seconds) { videoMaximumDuration_ = seconds; }
  UIImagePickerControllerImageURLExportPreset imageExportPreset() const { return exportPreset_; }
  void setImageExportPreset(UIImagePickerControllerImageURLExportPreset preset) { exportPreset_ = preset; }
  std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- the photo-library sources ----
  // The root screen of the photo-library and saved-photos sources; the photo library's layer
  // installs it (platform/media). Without one those sources show an empty screen.
  using LibraryScreenMaker = std::function<std::shared_ptr<UIViewController>(const std::shared_ptr<UIImagePickerController>&)>;
  static void setLibraryScreenMaker(LibraryScreenMaker maker);
  // The library screen's report: the user chose an item, or cancelled. Only the first counts.
  void userPicked(const UIImagePickerMediaInfo& info);
  void userCancelled() { cancel(); }

  // ---- recording ----
  // Ends the recording the user started; the movie goes to the delegate. Nothing when none runs.
  void stopVideoCapture();
  bool isRecording() const { return recordingMovie_.has_value(); }

 protected:
  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  bool userActed(const CameraAction& action);
  bool takePhoto(const std::string& picturePath);
  bool beginRecording(const std::string& moviePath);
  void cancel();
  void tell(const UIImagePickerMediaInfo& info);

  UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceType::PhotoLibrary;
  UIImagePickerControllerCameraDevice cameraDevice_ = UIImagePickerControllerCameraDevice::Rear;
  UIImagePickerControllerCameraCaptureMode captureMode_ = UIImagePickerControllerCameraCaptureMode::Photo;
  std::vector<std::string> mediaTypes_;
  int64_t videoQuality_ = 1;
  double videoMaximumDuration_ = 600;
  UIImagePickerControllerImageURLExportPreset exportPreset_ = UIImagePickerControllerImageURLExportPreset::Compatible;
  std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
  int listenToken_ = 0;                          // listening to the user while on display
  std::optional<std::string> recordingMovie_;    // what the running recording gives
  int recordingNumber_ = 0;                      // tells the maximum-duration stop its recording
  bool answered_ = false;                        // the delegate heard of a pick or a cancel
  std::shared_ptr<UIView> recordingDot_;
};
