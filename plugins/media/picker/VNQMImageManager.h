#pragma once
// The picker's one process-wide manager: its reach into the photo library (authorisation,
// the camera roll, the album list, asset models, asset types and sizes, size and duration
// texts), the screen values W, S and T its image requests use, and the hand-off state between
// the camera and gallery plugins and the photo editor (the current option, the unedited
// picture of a crop flow, the three crop callbacks).
// Threads: the hand-off fields are under one lock, since the editor reads them and calls the
// callbacks from global queues. The other fields are set on the main thread when a picker is
// configured and read by the queries that follow, which run on the calling thread (the
// album list and the grid call them from global queues); they hold no lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/media/PHFetchResult.h"
#include "platform/media/PHImageManager.h"

struct ZPGalleryOption;
class AVAsset;
class AVMutableComposition;
class AVPlayerItem;
class AVURLAsset;
class PHAsset;
enum class PHAssetResourceType : int64_t;
class PHAssetCollection;
class UIImage;
class UIViewController;
class VNQMAlbumModel;
struct VNQMAssetModel;
class VNQMImagePickerControllerDelegate;

class VNQMImageManager {
 public:
  using CropSuccessCallback = std::function<void(std::shared_ptr<UIImage>)>;
  using CropFailCallback = std::function<void(NSError)>;
  using CropCancelCallback = std::function<void(std::shared_ptr<UIViewController>)>;
  using AssetResult = std::shared_ptr<PHFetchResult<PHAsset>>;
  using AssetModels = std::vector<std::shared_ptr<VNQMAssetModel>>;

  // Made on first use (then configQMScreenWidth), kept until deallocManager.
  static std::shared_ptr<VNQMImageManager> manager();
  static void deallocManager();

  // ---- hand-off state (any thread) ----
  std::shared_ptr<ZPGalleryOption> option() const;
  void setOption(std::shared_ptr<ZPGalleryOption> option);
  // Stays until replaced.
  std::shared_ptr<UIImage> originalEditImage() const;
  void setOriginalEditImage(std::shared_ptr<UIImage> image);
  CropSuccessCallback cropSuccessCallback() const;
  void setCropSuccessCallback(CropSuccessCallback callback);
  CropFailCallback cropFailCallback() const;
  void setCropFailCallback(CropFailCallback callback);
  CropCancelCallback cropCancelCallback() const;
  void setCropCancelCallback(CropCancelCallback callback);
  // One outcome per crop: hands out the success and failure callbacks and clears both in one
  // step under the lock, so of two renders finishing at once only one finds them. The cancel
  // callback stays (it may be called again).
  struct CropOutcomeCallbacks {
    CropSuccessCallback success;
    CropFailCallback fail;
  };
  CropOutcomeCallbacks takeCropOutcomeCallbacks();

  // ---- settings the picker mirrors here ----
  std::shared_ptr<VNQMImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
  void setPickerDelegate(std::weak_ptr<VNQMImagePickerControllerDelegate> d) { pickerDelegate_ = std::move(d); }
  bool shouldFixOrientation() const { return shouldFixOrientation_; }
  void setShouldFixOrientation(bool fix) { shouldFixOrientation_ = fix; }
  double photoPreviewMaxWidth() const { return photoPreviewMaxWidth_; }
  void setPhotoPreviewMaxWidth(double width) { photoPreviewMaxWidth_ = width; }
  double photoWidth() const { return photoWidth_; }
  // Also sets W to half the width.
  void setPhotoWidth(double width);
  int64_t columnNumber() const { return columnNumber_; }
  // Reads the screen again, then sets T from the column count.
  void setColumnNumber(int64_t columns);
  bool sortAscendingByModificationDate() const { return sortAscendingByModificationDate_; }
  void setSortAscendingByModificationDate(bool ascending) { sortAscendingByModificationDate_ = ascending; }
  int64_t minPhotoWidthSelectable() const { return minPhotoWidthSelectable_; }
  void setMinPhotoWidthSelectable(int64_t pixels) { minPhotoWidthSelectable_ = pixels; }
  int64_t minPhotoHeightSelectable() const { return minPhotoHeightSelectable_; }
  void setMinPhotoHeightSelectable(int64_t pixels) { minPhotoHeightSelectable_ = pixels; }
  bool hideWhenCanNotSelect() const { return hideWhenCanNotSelect_; }
  void setHideWhenCanNotSelect(bool hide) { hideWhenCanNotSelect_ = hide; }
  bool isSelectOriginalPhoto() const { return isSelectOriginalPhoto_; }
  void setIsSelectOriginalPhoto(bool original) { isSelectOriginalPhoto_ = original; }
  bool originImageOnly() const { return originImageOnly_; }
  void setOriginImageOnly(bool only) { originImageOnly_ = only; }
  // The library name of the video delivered last for export.
  const std::string& filename() const { return filename_; }
  void setFilename(std::string name) { filename_ = std::move(name); }

  // ---- the screen values ----
  // W (points) and S from the main screen: S is 2, or 1.5 when W is above 700.
  void configQMScreenWidth();
  static double referenceWidth();   // W
  static double pixelScale();       // S
  static CGSize thumbnailSize();    // T, pixels; zero until the first setColumnNumber

  // ---- authorisation ----
  // The library's status without an access level (limited reads as authorised).
  static int64_t authorizationStatus();
  // Status 3; while undetermined it also asks the user, with no completion.
  bool authorizationStatusAuthorized();
  // Asks the user; the completion (may be empty) runs later on the main queue.
  void requestAuthorizationWithCompletion(std::function<void()> completion);

  // ---- albums and assets (on the calling thread, completing synchronously) ----
  // Never completes when the library has no camera roll with assets.
  void getCameraRollAlbum(bool allowPickingVideo, bool allowPickingImage, bool needFetchAssets,
                          const std::function<void(std::shared_ptr<VNQMAlbumModel>)>& completion);
  void getAllAlbums(bool allowPickingVideo, bool allowPickingImage, bool needFetchAssets,
                    const std::function<void(std::vector<std::shared_ptr<VNQMAlbumModel>>)>& completion);
  // The allow flags from VNQMImagePickerConfig.
  void getAssetsFromFetchResult(const AssetResult& result, const std::function<void(AssetModels)>& completion);
  // No call without a fetch result.
  void getAssetsFromFetchResult(const AssetResult& result, bool allowPickingVideo, bool allowPickingImage,
                                const std::function<void(AssetModels)>& completion);
  void getAssetFromFetchResult(const AssetResult& result, size_t index, bool allowPickingVideo, bool allowPickingImage,
                               const std::function<void(std::shared_ptr<VNQMAssetModel>)>& completion);
  // Null when the delegate refuses the asset, its kind is not allowed, or it is hidden as
  // unselectable.
  std::shared_ptr<VNQMAssetModel> assetModelWithAsset(const std::shared_ptr<PHAsset>& asset, bool allowPickingVideo,
                                                      bool allowPickingImage);
  std::shared_ptr<VNQMAlbumModel> modelWithResult(const AssetResult& result, const std::string& name, bool isCameraRoll,
                                                  bool needFetchAssets);
  uint64_t getAssetType(const std::shared_ptr<PHAsset>& asset) const;
  bool isCameraRollAlbum(const PHAssetCollection& collection) const;
  // By object.
  bool isAssetsArray(const std::vector<std::shared_ptr<PHAsset>>& assets, const std::shared_ptr<PHAsset>& asset) const;
  std::string getAssetIdentifier(const std::shared_ptr<PHAsset>& asset) const;
  CGSize photoSizeWithAsset(const std::shared_ptr<PHAsset>& asset) const;
  bool isPhotoSelectableWithAsset(const std::shared_ptr<PHAsset>& asset) const;

  // ---- texts ----
  // "0:05", "1:00", "62:05": minutes are not carried into hours.
  static std::string getNewTimeFromDurationSecond(int64_t seconds);
  // "1023B", "1K", "0.1M".
  static std::string getBytesFromDataLength(int64_t bytes);
  // The total data size of the models' assets, or "video" when one is a video; completes where
  // the library delivers the last answer.
  void getPhotosBytesWithArray(const AssetModels& models, std::function<void(std::string)> completion);

  // ---- images and data (answered where the library delivers: the main queue) ----
  using ImageCompletion = std::function<void(std::shared_ptr<UIImage>, const PHImageResultInfo&, bool degraded)>;
  using ProgressHandler = PHAssetImageProgressHandler;  // called on the main queue
  using DataCompletion = PHImageManager::DataHandler;
  using GifDataCompletion = std::function<void(std::vector<uint8_t>, const PHImageResultInfo&, bool degraded)>;
  using PlayerItemCompletion = PHImageManager::PlayerItemHandler;
  using ExportSuccess = std::function<void(std::string path)>;
  using ExportFailure = std::function<void(std::string message, std::optional<NSError> error)>;
  using SaveCompletion = std::function<void(std::optional<NSError> error)>;
  // Also gets the new asset's local identifier (empty on an error).
  using SaveIdentifiedCompletion = std::function<void(std::optional<NSError> error, std::string localIdentifier)>;

  // The pixel size a picture at `width` points is asked at: T below W and the preview's
  // maximum, else S x width x 1.5, wider for wide pictures and half for very tall ones.
  CGSize imageTargetSize(const PHAsset& asset, double width) const;
  // Degraded first, then final, upright while shouldFixOrientation; cancelled and failed
  // deliveries never reach the completion. A cloud-only picture comes after its download
  // when network access is allowed. Answers the first request's number.
  PHImageRequestID getPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, ImageCompletion completion);
  PHImageRequestID getPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, double photoWidth, ImageCompletion completion);
  PHImageRequestID getPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, ImageCompletion completion,
                                     ProgressHandler progressHandler, bool networkAccessAllowed);
  PHImageRequestID getPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, double photoWidth, ImageCompletion completion,
                                     ProgressHandler progressHandler, bool networkAccessAllowed);
  // Every answer, cancelled and failed ones included.
  PHImageRequestID requestImageDataForAsset(const std::shared_ptr<PHAsset>& asset, DataCompletion completion,
                                            ProgressHandler progressHandler);
  // The album's newest asset (last when ascending) at 80 points, every delivery.
  void getPostImageWithAlbumModel(const VNQMAlbumModel& album, std::function<void(std::shared_ptr<UIImage>)> completion);
  void getOriginalPhotoWithAsset(const std::shared_ptr<PHAsset>& asset, ImageCompletion newCompletion);
  void getOriginalPhotoWithAsset(const std::shared_ptr<PHAsset>& asset,
                                 std::function<void(std::shared_ptr<UIImage>, const PHImageResultInfo&)> completion);
  // A "GIF" asset's unedited file, other photos' current version.
  void getOriginalPhotoDataWithAsset(const std::shared_ptr<PHAsset>& asset, GifDataCompletion completion);
  // Upright pixels at the picture's size in points, while shouldFixOrientation is on.
  std::shared_ptr<UIImage> fixOrientation(std::shared_ptr<UIImage> image) const;
  // Redrawn at `size` (points, scale 1) only when narrower than the picture.
  static std::shared_ptr<UIImage> scaleImage(std::shared_ptr<UIImage> image, CGSize size);
  static int64_t orientationFromImage(const UIImage& image);
  static int64_t degressFromVideoFileWithAsset(const AVURLAsset& asset);

  // The picture the photo editor opens on for a model: its edited image, handed over at once,
  // or the image decoded (scale 1) from the asset's full data, fetched with network access and
  // handed over on the main queue. Without data the completion is never called.
  void getImageForEditingWithModel(const std::shared_ptr<VNQMAssetModel>& model,
                                   std::function<void(std::shared_ptr<UIImage>)> completion);

  // ---- saving (the completion on the main queue) ----
  // A new asset of the picture as JPEG at 0.9, created now.
  void savePhotoWithImage(const std::shared_ptr<UIImage>& image, SaveCompletion completion);
  void savePhotoWithImage(const std::shared_ptr<UIImage>& image, SaveIdentifiedCompletion completion);
  // The movie file is moved into the library.
  void saveVideoWithUrl(const std::string& url, SaveCompletion completion);

  // ---- video ----
  void getVideoWithAsset(const std::shared_ptr<PHAsset>& asset, PlayerItemCompletion completion);
  void getVideoWithAsset(const std::shared_ptr<PHAsset>& asset, ProgressHandler progressHandler,
                         PlayerItemCompletion completion);
  // The asset's movie exported under the option's save path, copied ("NAME_origin.mp4") or
  // compressed ("NAME_compressMedium.mp4"); a path outside the app's writable roots fails.
  void getVideoOutputPathWithAsset(const std::shared_ptr<PHAsset>& asset, const std::string& presetName,
                                   ExportSuccess success, ExportFailure failure);
  void getVideoOutputPathWithAsset(const std::shared_ptr<PHAsset>& asset, ExportSuccess success, ExportFailure failure);
  void getVideoOutputPathWithAsset(const std::shared_ptr<PHAsset>& asset, ExportSuccess success);
  // The composition written to a new MP4 file in the temporary folder, handed on as a URL
  // asset on the main queue; null when that fails.
  void convertAVCompositionToAvasset(const std::shared_ptr<AVMutableComposition>& composition,
                                     std::function<void(std::shared_ptr<AVURLAsset>)> completion);
  // The older export, through an export session at the preset ("NAME_compressed.mp4",
  // half the size while compressing). Nothing in the system reaches it.
  void startExportVideoWithVideoSource(const std::shared_ptr<AVURLAsset>& source, const std::string& presetName,
                                       ExportSuccess success, ExportFailure failure);
  // Named after `filename`, the asset delivered last.
  void vnExportAssetVideo(const std::shared_ptr<AVURLAsset>& asset, ExportSuccess success, ExportFailure failure);
  // The output name for a library name ("IMG_0001.MOV" -> "IMG_0001_origin.mp4"); without a
  // dot, a millisecond stamp and a number below 100.
  static std::string exportFileName(const std::string& libraryName, bool compress);

 private:
  void saveResource(PHAssetResourceType type, std::vector<uint8_t> data, const std::string& file, const char* errorKey,
                    SaveIdentifiedCompletion completion);
  void exportAssetVideo(const std::shared_ptr<AVURLAsset>& asset, const std::string& libraryName, ExportSuccess success,
                        ExportFailure failure);
  // The library name's part before its first dot, or a stamp and a number, then `ending`.
  static std::string exportFileNameEndingWith(const std::string& libraryName, const std::string& ending);
  // Where an export named `name` goes under the option's save path; empty when the app may
  // not write there.
  std::string exportOutputPath(const std::string& name) const;

  // guarded by mutex_: the hand-off
  mutable std::mutex mutex_;
  std::shared_ptr<ZPGalleryOption> option_;
  std::shared_ptr<UIImage> originalEditImage_;
  CropSuccessCallback cropSuccessCallback_;
  CropFailCallback cropFailCallback_;
  CropCancelCallback cropCancelCallback_;

  // set by the picker on the main thread, read by the queries that follow
  std::weak_ptr<VNQMImagePickerControllerDelegate> pickerDelegate_;
  bool shouldFixOrientation_ = false;
  double photoPreviewMaxWidth_ = 0;
  double photoWidth_ = 0;
  int64_t columnNumber_ = 0;
  bool sortAscendingByModificationDate_ = false;
  int64_t minPhotoWidthSelectable_ = 0;
  int64_t minPhotoHeightSelectable_ = 0;
  bool hideWhenCanNotSelect_ = false;
  bool isSelectOriginalPhoto_ = false;
  bool originImageOnly_ = false;
  std::string filename_;
};
