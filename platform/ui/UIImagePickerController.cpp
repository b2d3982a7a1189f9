/*
 * Runs the image picker from building its root screen to giving its one answer. Once the camera
 * screen has appeared, the picker listens to the simulated cameras, and each action becomes a
 * photo, the start or end of a recording, or a cancel. Library screens report through userPicked
 * and userCancelled instead. Both routes end in tell or cancel, which set answered_ before calling
 * the delegate, so later input is ignored. The source type must be set before the view loads,
 * because loadView picks the root screen from it.
 */
#include "platform/ui/UIImagePickerController.h"

#include <algorithm>
#include <filesystem>

#include "platform/device/SimulatedCameras.h"
#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/runtime/NSUUID.h"
#include "platform/ui/FileURL.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImagePickerControllerDelegate.h"
#include "platform/ui/UIScreen.h"

namespace {
using Mode = UIImagePickerControllerCameraCaptureMode;

// The camera screen: black, with the shutter ring in the middle of the bottom bar, Cancel on
// its left and a red dot at the top while recording.
class CameraScreenView : public UIView {
 public:
  CameraScreenView() : UIView(UIScreen::mainScreen().bounds()) {
    setBackgroundColor(UIColor::blackColor());
    cancel = UIButton::buttonWithType(UIButtonType::System);
    cancel->setTitle("Cancel", UIControlStateNormal);
    cancel->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    shutter = std::make_shared<UIView>();
    shutter->layer()->setBorderWidth(4);
    shutter->layer()->setBorderColor(UIColor::whiteColor());
    // Half of the 66-point side set in layoutSubviews, which makes the square a circle; the dot's
    // radius of 6 is likewise half of 12. Change radius and frame together.
    shutter->layer()->setCornerRadius(33);
    // The ring is only a picture: captures arrive as camera actions, not as touches on it.
    shutter->setUserInteractionEnabled(false);
    dot = std::make_shared<UIView>();
    dot->setBackgroundColor(UIColor{1, 0.23, 0.19, 1});
    dot->layer()->setCornerRadius(6);
    dot->setHidden(true);
  }
  // Subviews go in once the view is shared.
  static std::shared_ptr<CameraScreenView> make() {
    auto view = std::make_shared<CameraScreenView>();
    // The cast gives the list a single element type; a UIButton pointer among UIView pointers
    // would not compile here.
    for (const auto& sub : {view->shutter, std::static_pointer_cast<UIView>(view->cancel), view->dot}) view->addSubview(sub);
    return view;
  }
  std::shared_ptr<UIButton> cancel;
  std::shared_ptr<UIView> shutter, dot;

 protected:
  void layoutSubviews() override {
    const CGRect b = bounds();
    // The bar keeps 20 points from the edge, or more where the safe area asks for it. With a
    // height of 667 and no inset, bottom is 647: the ring spans 581 to 647 and Cancel 592 to 636,
    // both centred on 614.
    const double bottom = b.size.height - std::max(20.0, safeAreaInsets().bottom);
    shutter->setFrame(CGRectMake(b.size.width / 2 - 33, bottom - 66, 66, 66));
    cancel->setFrame(CGRectMake(16, bottom - 55, 80, 44));
    dot->setFrame(CGRectMake(b.size.width / 2 - 6, std::max(20.0, safeAreaInsets().top) + 8, 12, 12));
  }
};

class CameraScreen : public UIViewController {
 public:
  // Asking for view() first makes loadView run, so screen_ is set before a caller reaches for its
  // button or dot.
  std::shared_ptr<CameraScreenView> screen() {
    view();
    return screen_;
  }

 protected:
  void loadView() override {
    screen_ = CameraScreenView::make();
    setView(screen_);
  }

 private:
  std::shared_ptr<CameraScreenView> screen_;
};

bool contains(const std::vector<std::string>& types, const char* type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

CameraPosition position(UIImagePickerControllerCameraDevice device) {
  return device == UIImagePickerControllerCameraDevice::Front ? CameraPosition::Front : CameraPosition::Back;
}

// One maker shared by all pickers, created on first use so that it can be installed at any point
// during start-up. It is an empty function until then, which loadView checks.
UIImagePickerController::LibraryScreenMaker& libraryScreenMaker() {
  static UIImagePickerController::LibraryScreenMaker maker;
  return maker;
}
}  // namespace

void UIImagePickerController::setLibraryScreenMaker(LibraryScreenMaker maker) { libraryScreenMaker() = std::move(maker); }

// The check belongs here because tell itself does not look at answered_.
void UIImagePickerController::userPicked(const UIImagePickerMediaInfo& info) {
  if (!answered_) tell(info);
}

UIImagePickerController::UIImagePickerController() : mediaTypes_{kUTTypeImage} {}

// Covers a picker destroyed while still listening; a token of 0 means there is no listener.
UIImagePickerController::~UIImagePickerController() {
  if (listenToken_) SimulatedCameras::current().stopListening(listenToken_);
}

// ---- what the device offers ----

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
  if (sourceType != UIImagePickerControllerSourceType::Camera) return true;
  auto& cameras = SimulatedCameras::current();
  return cameras.lens(CameraPosition::Back) || cameras.lens(CameraPosition::Front);
}

bool UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice cameraDevice) {
  return SimulatedCameras::current().lens(position(cameraDevice)).has_value();
}

std::vector<UIImagePickerControllerCameraCaptureMode> UIImagePickerController::availableCaptureModesForCameraDevice(
    UIImagePickerControllerCameraDevice cameraDevice) {
  std::vector<Mode> modes;
  if (auto lens = SimulatedCameras::current().lens(position(cameraDevice))) {
    if (lens->photo) modes.push_back(Mode::Photo);
    if (lens->video) modes.push_back(Mode::Video);
  }
  return modes;
}

// The camera's types are the union over both lenses: a back lens for photos only and a front lens
// for video only together give image and movie.
std::vector<std::string> UIImagePickerController::availableMediaTypesForSourceType(
    UIImagePickerControllerSourceType sourceType) {
  if (sourceType != UIImagePickerControllerSourceType::Camera) return {kUTTypeImage, kUTTypeMovie};
  bool photo = false, video = false;
  for (auto where : {CameraPosition::Back, CameraPosition::Front})
    if (auto lens = SimulatedCameras::current().lens(where)) photo = photo || lens->photo, video = video || lens->video;
  std::vector<std::string> types;
  if (photo) types.push_back(kUTTypeImage);
  if (video) types.push_back(kUTTypeMovie);
  return types;
}

bool UIImagePickerController::respondsToCameraDeviceQueries() { return Device::current().systemMajorVersion() >= 4; }

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType type) {
  sourceType_ = type;
  if (type == UIImagePickerControllerSourceType::Camera) setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
}

void UIImagePickerController::setMediaTypes(std::vector<std::string> types) {
  mediaTypes_ = std::move(types);
  const bool images = contains(mediaTypes_, kUTTypeImage), movies = contains(mediaTypes_, kUTTypeMovie);
  // With both types or neither in the list, the capture mode stays as it was set before.
  if (movies && !images) captureMode_ = Mode::Video;
  if (images && !movies) captureMode_ = Mode::Photo;
}

// ---- the screen ----

void UIImagePickerController::loadView() {
  // A stack that already has a root is left alone. The library branch fills it, so the camera
  // branch below runs only for the camera source.
  if (viewControllers().empty() && sourceType_ != UIImagePickerControllerSourceType::Camera) {
    auto& maker = libraryScreenMaker();
    auto screen = maker ? maker(selfAs<UIImagePickerController>()) : std::make_shared<UIViewController>();
    setViewControllers({screen}, false);
  }
  if (viewControllers().empty()) {
    auto screen = std::make_shared<CameraScreen>();
    // The picker owns the screen and the screen owns the button, so a strong capture would keep
    // all three alive for good.
    std::weak_ptr<UIImagePickerController> weak = weakAs<UIImagePickerController>();
    screen->screen()->cancel->addTarget(nullptr, [weak](UIControl&) {
      if (auto self = weak.lock()) self->cancel();
    }, UIControlEventTouchUpInside);
    // Kept so that recording can show and hide the dot directly; it stays null for library
    // sources, hence the checks wherever it is used.
    recordingDot_ = screen->screen()->dot;
    setNavigationBarHidden(true);
    setViewControllers({screen}, false);
  }
  UINavigationController::loadView();
}

void UIImagePickerController::viewDidAppear(bool animated) {
  UINavigationController::viewDidAppear(animated);
  // Appearing again must not add a second listener, and a picker that has answered has nothing
  // left to hear.
  if (listenToken_ || answered_ || sourceType_ != UIImagePickerControllerSourceType::Camera) return;
  std::weak_ptr<UIImagePickerController> weak = weakAs<UIImagePickerController>();
  listenToken_ = SimulatedCameras::current().listen([weak](const CameraAction& action) {
    auto self = weak.lock();
    // The result tells the cameras whether the action was taken; a picker that is gone takes none.
    return self && self->userActed(action);
  });
}

void UIImagePickerController::viewWillDisappear(bool animated) {
  UINavigationController::viewWillDisappear(animated);
  if (listenToken_) SimulatedCameras::current().stopListening(listenToken_);
  // Back to 0 so that an unanswered picker starts listening again if it reappears.
  listenToken_ = 0;
  recordingMovie_.reset();  // a recording the screen leaves is lost
  if (recordingDot_) recordingDot_->setHidden(true);
}

// ---- what the user does ----

bool UIImagePickerController::userActed(const CameraAction& action) {
  if (answered_) return false;
  switch (action.kind) {
    case CameraAction::Kind::Photo: return takePhoto(action.path);
    case CameraAction::Kind::Record: return beginRecording(action.path);
    case CameraAction::Kind::Stop:
      // A stop with nothing running is reported as not taken.
      if (!recordingMovie_) return false;
      stopVideoCapture();
      return true;
    case CameraAction::Kind::Cancel: cancel(); return true;
  }
  return false;
}

bool UIImagePickerController::takePhoto(const std::string& picturePath) {
  if (captureMode_ != Mode::Photo) return false;
  UIImagePickerMediaInfo info;
  info.mediaType = kUTTypeImage;
  // An unreadable picture leaves this null, yet it still counts as the pick and is told to the
  // delegate.
  info.originalImage = UIImage::imageWithContentsOfFile(picturePath);
  tell(info);
  return true;
}

bool UIImagePickerController::beginRecording(const std::string& moviePath) {
  if (captureMode_ != Mode::Video || recordingMovie_) return false;
  recordingMovie_ = moviePath;
  // The delayed stop below is not withdrawn when a recording ends early, so it carries its number.
  // With a maximum of 5, say recording 1 starts at 0 and is lost at 2 when the screen leaves, and
  // recording 2 starts at 3: the stop due at 5 finds number 2 instead of 1 and does nothing, and
  // recording 2 runs on to 8.
  const int number = ++recordingNumber_;
  if (recordingDot_) recordingDot_->setHidden(false);
  if (videoMaximumDuration_ > 0) {
    std::weak_ptr<UIImagePickerController> weak = weakAs<UIImagePickerController>();
    DispatchQueue::main()->asyncAfter(videoMaximumDuration_, [weak, number] {
      auto self = weak.lock();
      if (self && self->recordingMovie_ && self->recordingNumber_ == number) self->stopVideoCapture();
    });
  }
  return true;
}

void UIImagePickerController::stopVideoCapture() {
  if (!recordingMovie_ || answered_) return;
  // Copied out because the reset destroys the stored path; resetting before the delegate is told
  // also makes isRecording() false by then.
  const std::string source = *recordingMovie_;
  recordingMovie_.reset();
  if (recordingDot_) recordingDot_->setHidden(true);
  // The recording is the app's to keep or delete: a file of its own in the temporary folder.
  UIImagePickerMediaInfo info;
  info.mediaType = kUTTypeMovie;
  const std::string copy = NSSandbox::tmp() + "/" + NSUUID().UUIDString() + std::filesystem::path(source).extension().string();
  // With an error code these calls report failure instead of throwing. If the copy fails, the
  // movie is still told, but without a mediaURL.
  std::error_code ec;
  std::filesystem::create_directories(NSSandbox::tmp(), ec);
  if (std::filesystem::copy_file(source, copy, ec) && !ec) info.mediaURL = fileURLForPath(copy);
  tell(info);
}

void UIImagePickerController::cancel() {
  if (answered_) return;
  // Set before the delegate is called, so a pick or cancel made from inside that call is ignored.
  answered_ = true;
  auto self = selfAs<UIImagePickerController>();  // the delegate may let go of it
  auto d = delegate_.lock();
  // An empty result means the delegate does not implement the call, so the picker closes itself;
  // any value leaves the dismissal to the delegate.
  if (!d || !d->imagePickerControllerDidCancel(*this)) dismissViewControllerAnimated(true);
}

// Callers check answered_ first. The strong reference keeps the picker alive through the delegate
// call and the dismissal after it.
void UIImagePickerController::tell(const UIImagePickerMediaInfo& info) {
  answered_ = true;
  auto self = selfAs<UIImagePickerController>();
  auto d = delegate_.lock();
  if (!d || !d->imagePickerController(*this, info)) dismissViewControllerAnimated(true);
}
