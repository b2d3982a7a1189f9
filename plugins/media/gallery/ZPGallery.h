#pragma once
// The gallery feature: `pick:` opens the album picker with the page's options and its
// permission handling (codes, the settings alert, a popover on older tablets); `save:` puts
// a picture or video file, or a picture from the network, into the photo library. What the
// picker reports becomes files elsewhere; this class answers refusals, cancels and the
// over-maximum notice. Actions, picker and popover calls run on the main thread; answers
// may leave from any thread. Owned by the core, one per page.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/ui/UIPopoverControllerDelegate.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"

class ClassTable;
class PHAsset;
class UIPopoverController;
class UIView;
class VNQMImagePickerController;
enum class PHAuthorizationStatus : int64_t;
struct ZPGalleryOption;

class ZPGallery : public ZPPlugin, public VNQMImagePickerControllerDelegate, public UIPopoverControllerDelegate {
 public:
  // ---- actions ----
  void pick(const ZPMethod& command);  // [callback id, options, callback id of the over-maximum notice]
  void save(const ZPMethod& command);  // [path or URL, callback id]
  // The photo-library permission as the core's texts: "authorized", "denied" or "notDetermined".
  static std::string authorizationStatus();

  std::string errorMsgWithCode(int64_t code) override;
  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // ---- picker and popover ----
  std::optional<Done> qm_imagePickerControllerDidCancel(VNQMImagePickerController& picker) override;
  std::optional<Done> qm_imagePickerControllerPickOverMaxCount(VNQMImagePickerController& picker) override;
  std::optional<bool> isAlbumCanSelect(const std::string&, const std::shared_ptr<PHFetchResult<PHAsset>>&) override {
    return true;
  }
  std::optional<bool> isAssetCanSelect(const std::shared_ptr<PHAsset>&) override { return true; }
  std::optional<Done> popoverControllerDidDismissPopover(UIPopoverController& popover) override;
  std::optional<Done> popoverController(UIPopoverController& popover, CGRect& willRepositionPopoverToRect,
                                        std::shared_ptr<UIView>& inView) override;

  // Takes the picker (or its popover) off the screen.
  void dismissImagePickerController();
  // The plugin is idle again: no picker, popover or options.
  void closePickerController();

  bool hasPendingOperation() const { return hasPendingOperation_; }
  std::shared_ptr<VNQMImagePickerController> pickerController() const { return pickerController_; }
  std::shared_ptr<ZPGalleryOption> TEST_options() const { return mOptions; }

 private:
  // The refusal or alert for a status that gives no plain picker.
  void codeStep(int64_t code, PHAuthorizationStatus status);
  void showPermissionAlert(PHAuthorizationStatus status);
  void presentPicker();
  void configPicker(VNQMImagePickerController& picker, const ZPGalleryOption& options);
  void popImgaeControllerWithOptions(const ZPGalleryOption& options);
  bool usesPopover() const;
  CGRect defaultPopoverRect() const;
  // -2, or 8 when access has been denied meanwhile.
  int64_t cancelCode() const;
  std::string pickCallbackId() const;

  void saveWithStatus(PHAuthorizationStatus status, const ZPMethod& command);
  void saveFile(const std::string& path, const std::string& callbackId);
  void saveNetworkImage(const std::string& url, const std::string& callbackId);

  // main thread
  std::optional<std::map<std::string, std::shared_ptr<PHAsset>>> defalutSelectImages;
  std::vector<std::shared_ptr<PHAsset>> selectedAssets;
  bool hasPendingOperation_ = false;
  std::shared_ptr<VNQMImagePickerController> pickerController_;
  std::shared_ptr<ZPGalleryOption> mOptions;
  std::shared_ptr<UIPopoverController> popoverController_;
};

void registerZPGallery(ClassTable& table);
