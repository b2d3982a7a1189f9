#pragma once
// The gallery feature: `pick:` opens the album picker with the page's options and its
// permission handling (codes, the settings alert, a popover on older tablets); `save:` puts
// a picture or video file, or a picture from the network, into the photo library. What the
// picker reports becomes files elsewhere; this class answers refusals, cancels and the
// over-maximum notice. A fixed-size crop goes to the photo editor's size editor, whose crop
// callbacks write the file and answer (ZPGalleryCrop.cpp). Actions, picker and popover calls
// run on the main thread; answers may leave from any thread. Owned by the core, one per page.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/ui/UIImagePickerControllerDelegate.h"
#include "platform/ui/UIPopoverControllerDelegate.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"

class ClassTable;
class PHAsset;
class QLRUIWaitingView;
class UIImagePickerController;
class UIPopoverController;
class UIView;
class UIViewController;
class VNQMImagePickerController;
enum class PHAuthorizationStatus : int64_t;
struct ZPGalleryOption;

class ZPGallery : public ZPPlugin,
                  public VNQMImagePickerControllerDelegate,
                  public UIImagePickerControllerDelegate,
                  public UIPopoverControllerDelegate {
 public:
  // ---- actions ----
  void pick(const ZPMethod& command);  // [callback id, options, callback id of the over-maximum notice]
  void save(const ZPMethod& command);  // [path or URL, callback id]
  // The photo-library permission as the core's texts: "authorized", "denied" or "notDetermined".
  static std::string authorizationStatus();

  std::string errorMsgWithCode(int64_t code) override;
  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // ---- picker and popover ----
  // What the user confirmed: each item written as a file, one after another, then one answer.
  std::optional<Done> imagePickerController(VNQMImagePickerController& picker,
                                            const std::vector<std::shared_ptr<UIImage>>& photos,
                                            const std::vector<std::shared_ptr<PHAsset>>& assets,
                                            bool isSelectOriginalPhoto, const std::vector<PHImageResultInfo>& infos) override;
  // The single video (videos only, at most one): exported and answered.
  std::optional<Done> imagePickerController(VNQMImagePickerController& picker, const std::shared_ptr<UIImage>& cover,
                                            const std::shared_ptr<PHAsset>& asset, bool isSelectOriginalPhoto) override;
  std::optional<Done> qm_imagePickerControllerDidCancel(VNQMImagePickerController& picker) override;
  std::optional<Done> qm_imagePickerControllerPickOverMaxCount(VNQMImagePickerController& picker) override;
  std::optional<bool> isAlbumCanSelect(const std::string&, const std::shared_ptr<PHFetchResult<PHAsset>>&) override {
    return true;
  }
  std::optional<bool> isAssetCanSelect(const std::shared_ptr<PHAsset>&) override { return true; }
  // The system picker of old systems: its item becomes one file, and its cancel answers -2.
  std::optional<Done> imagePickerController(UIImagePickerController& picker, const UIImagePickerMediaInfo& info) override;
  std::optional<Done> imagePickerControllerDidCancel(UIImagePickerController& picker) override;
  std::optional<Done> popoverControllerDidDismissPopover(UIPopoverController& popover) override;
  std::optional<Done> popoverController(UIPopoverController& popover, CGRect& willRepositionPopoverToRect,
                                        std::shared_ptr<UIView>& inView) override;

  // Takes the picker (or its popover) off the screen.
  void dismissImagePickerController();
  // The plugin is idle again: no picker, popover or options.
  void closePickerController();

  bool hasPendingOperation() const { return hasPendingOperation_; }
  std::shared_ptr<VNQMImagePickerController> pickerController() const { return pickerController_; }
  std::shared_ptr<UIImagePickerController> systemPickerController() const { return systemPickerController_; }
  std::shared_ptr<ZPGalleryOption> TEST_options() const { return mOptions; }

 private:
  // The refusal or alert for a status that gives no plain picker.
  void codeStep(int64_t code, PHAuthorizationStatus status);
  void showPermissionAlert(PHAuthorizationStatus status);
  void presentPicker();
  void presentSystemPicker(const ZPGalleryOption& options);
  // The controller on show: the system picker or the album picker.
  std::shared_ptr<UIViewController> shownPicker() const;
  // Writes the system picker's item; answers the path written, or nothing.
  std::optional<std::string> writeSystemPick(const UIImagePickerMediaInfo& info, const ZPGalleryOption& options);
  void finishSystemPick(const std::optional<std::string>& path, const std::string& callbackId);
  void configPicker(VNQMImagePickerController& picker, const ZPGalleryOption& options);
  void popImgaeControllerWithOptions(const ZPGalleryOption& options);
  bool usesPopover() const;
  CGRect defaultPopoverRect() const;
  // -2, or 8 when access has been denied meanwhile.
  int64_t cancelCode() const;
  std::string pickCallbackId() const;

  // ---- pick results ----
  // One item's report: its index, whether its file was written, its kind and path.
  struct ItemReport {
    size_t index = 0;
    bool state = false;
    std::string type;  // "photo" or "video"
    std::string fileObj;
  };
  void processItem(size_t index);
  void processVideo(size_t index);
  void postNotification(const ItemReport& report);
  // The photo's file for the asset; nothing when it could not be written.
  std::optional<std::string> saveImageAsset(const std::vector<uint8_t>& data, const std::shared_ptr<PHAsset>& asset,
                                            bool isSelectOriginalPhoto);
  void closeAfterPick();

  // The file URL text pages get for a written file.
  static std::string fileURLText(const std::string& path);

  // ---- fixed-size crop (ZPGalleryCrop.cpp) ----
  // The three crop callbacks for this pick, holding its options.
  void installCropCallbacks(const std::shared_ptr<ZPGalleryOption>& options);
  // -5 from the calling thread, then the picker closes.
  void cropFailed(const std::string& callbackId);
  void cropCancelled(const std::shared_ptr<UIViewController>& editor);
  void cropSucceeded(const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPGalleryOption>& options);
  // On the main thread: the picker taken down and the plugin idle for the next pick.
  void closeCropPicker();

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
  std::shared_ptr<UIImagePickerController> systemPickerController_;
  std::shared_ptr<QLRUIWaitingView> progressOverlay_;
  std::vector<std::shared_ptr<UIImage>> selectedPhotos;
  bool isSelectOriginalPhoto = false;
  std::optional<nlohmann::json> tempResultMap;  // the answer being assembled; main thread
  std::shared_ptr<ZPGalleryOption> resultOptions_;  // the options of the result being written
  std::mutex selectImagesLock_;  // guards defalutSelectImages while photos are written  // over the key window while a system pick is written
};

void registerZPGallery(ClassTable& table);
