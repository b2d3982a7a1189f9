/*
 * Serves the picker from the photo library: it lists albums, turns fetched assets into models, and
 * formats durations and byte sizes. Albums are fetched with options built from the allowed kinds,
 * and their assets then pass the delegate, type and size filters one by one on the way to becoming
 * models. One shared manager also carries the gallery option, the picture being edited and the
 * crop callbacks between screens, guarded by its mutex. The screen values live outside the manager
 * as process-wide atomics, so they outlast it.
 */
#include "plugins/media/picker/VNQMImageManager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHCollection.h"
#include "platform/media/PHImageManager.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/ui/UIScreen.h"
#include "plugins/media/picker/NSStringQmExtension.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
// W, S and T: process-wide, set on the main thread, read by the image requests.
std::atomic<double> gReferenceWidth{0};
std::atomic<double> gPixelScale{2.0};
// Stays zero, and `thumbnailSize` with it, until `setColumnNumber` has run.
std::atomic<double> gThumbnailSide{0};

std::mutex gManagerMutex;
std::shared_ptr<VNQMImageManager> gManager;  // guarded by gManagerMutex

template <class T>
T read(std::mutex& mutex, const T& field) {
  // The copy is made under the lock, so the caller can use or invoke it afterwards without holding
  // the mutex.
  std::lock_guard lock(mutex);
  return field;
}

template <class T>
void write(std::mutex& mutex, T& field, T value) {
  T old;
  {
    std::lock_guard lock(mutex);
    old = std::exchange(field, std::move(value));
  }
  // `old` (a callback and what it holds) goes after the lock is released.
}

std::string format(const char* pattern, auto... values) {
  // Results longer than 63 characters are cut; the patterns used here stay well below that.
  char text[64];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

constexpr int64_t kImages = 1, kVideos = 2;

// Videos only when neither kind is allowed: the second predicate replaces the first.
PHFetchOptions fetchOptions(bool allowPickingVideo, bool allowPickingImage, bool ascending) {
  PHFetchOptions options;
  if (!allowPickingVideo) options.predicate = NSPredicate::predicateWithFormat("mediaType == %ld", kImages);
  if (!allowPickingImage) options.predicate = NSPredicate::predicateWithFormat("mediaType == %ld", kVideos);
  // Ascending sets no descriptor and leaves the order to the library. Otherwise the newest come
  // first by creation date, although the setting passed in is named after modification.
  if (!ascending) options.sortDescriptors = {NSSortDescriptor::sortDescriptorWithKey("creationDate", false)};
  return options;
}
}  // namespace

std::shared_ptr<VNQMImageManager> VNQMImageManager::manager() {
  // Held through creation, so two first callers can't build two managers. The mutex is not
  // recursive: nothing called from here may call `manager()` again.
  std::lock_guard lock(gManagerMutex);
  if (!gManager) {
    gManager = std::make_shared<VNQMImageManager>();
    gManager->configQMScreenWidth();
  }
  return gManager;
}

void VNQMImageManager::deallocManager() {
  // Declared before the lock and so destroyed after it: the manager's destructor, and whatever its
  // callbacks hold, run with the mutex free. Holders of the old pointer keep a working manager,
  // while the next `manager()` call builds a fresh one without the hand-off state.
  std::shared_ptr<VNQMImageManager> gone;
  std::lock_guard lock(gManagerMutex);
  gone = std::exchange(gManager, nullptr);
}

// ---- hand-off state ----

std::shared_ptr<ZPGalleryOption> VNQMImageManager::option() const { return read(mutex_, option_); }
void VNQMImageManager::setOption(std::shared_ptr<ZPGalleryOption> o) { write(mutex_, option_, std::move(o)); }
std::shared_ptr<UIImage> VNQMImageManager::originalEditImage() const { return read(mutex_, originalEditImage_); }
void VNQMImageManager::setOriginalEditImage(std::shared_ptr<UIImage> i) { write(mutex_, originalEditImage_, std::move(i)); }
VNQMImageManager::CropSuccessCallback VNQMImageManager::cropSuccessCallback() const {
  return read(mutex_, cropSuccessCallback_);
}
void VNQMImageManager::setCropSuccessCallback(CropSuccessCallback c) { write(mutex_, cropSuccessCallback_, std::move(c)); }
VNQMImageManager::CropFailCallback VNQMImageManager::cropFailCallback() const { return read(mutex_, cropFailCallback_); }
void VNQMImageManager::setCropFailCallback(CropFailCallback c) { write(mutex_, cropFailCallback_, std::move(c)); }
VNQMImageManager::CropCancelCallback VNQMImageManager::cropCancelCallback() const {
  return read(mutex_, cropCancelCallback_);
}
void VNQMImageManager::setCropCancelCallback(CropCancelCallback c) { write(mutex_, cropCancelCallback_, std::move(c)); }

VNQMImageManager::CropOutcomeCallbacks VNQMImageManager::takeCropOutcomeCallbacks() {
  std::lock_guard lock(mutex_);
  // Both are taken and cleared under one lock, so of two competing callers only one gets them and
  // an outcome can't be reported twice. The cancel callback is left in place.
  return {std::exchange(cropSuccessCallback_, nullptr), std::exchange(cropFailCallback_, nullptr)};
}

// ---- screen values ----

void VNQMImageManager::configQMScreenWidth() {
  const double width = UIScreen::mainScreen().bounds().size.width;
  gReferenceWidth = width;
  // A width of 768 gives 1.5 and one of 414 gives 2.0; exactly 700 still counts as narrow.
  gPixelScale = width > 700 ? 1.5 : 2.0;
}

void VNQMImageManager::setPhotoWidth(double width) {
  photoWidth_ = width;
  // Half of the given width becomes the reference, so 828 gives 414. It lasts until the screen is
  // measured again, which `setColumnNumber` does.
  gReferenceWidth = width * 0.5;
}

void VNQMImageManager::setColumnNumber(int64_t columns) {
  // Measures the screen first, so the item size comes from the screen's width even if
  // `setPhotoWidth` had set another reference.
  configQMScreenWidth();
  columnNumber_ = columns;
  const double margin = 4;  // two margins and one gap, less one gap per item
  // At 375 wide with 4 columns: (375 - 8 - 4) / 4 - 4 = 86.75 points, and at scale 2 the thumbnail
  // side is 173.5 pixels. `columns` has to be above zero, as it is the divisor.
  const double item = (gReferenceWidth - 2 * margin - margin) / double(columns) - margin;
  gThumbnailSide = item * gPixelScale;
}

double VNQMImageManager::referenceWidth() { return gReferenceWidth; }
double VNQMImageManager::pixelScale() { return gPixelScale; }
CGSize VNQMImageManager::thumbnailSize() { return CGSizeMake(gThumbnailSide, gThumbnailSide); }

// ---- authorisation ----

int64_t VNQMImageManager::authorizationStatus() { return int64_t(PHPhotoLibrary::authorizationStatus()); }

bool VNQMImageManager::authorizationStatusAuthorized() {
  const int64_t status = authorizationStatus();
  // Starts the request but doesn't wait for it: this call still returns false, and a caller has to
  // ask again once the user has answered.
  if (status == 0) requestAuthorizationWithCompletion(nullptr);
  return status == 3;
}

void VNQMImageManager::requestAuthorizationWithCompletion(std::function<void()> completion) {
  auto wrapper = [completion = std::move(completion)] {
    // Sent to the main queue because the library may answer on another thread. An empty completion
    // is allowed, as `authorizationStatusAuthorized` passes one.
    if (completion) DispatchQueue::main()->async(completion);
  };
  DispatchQueue::global()->async([wrapper] {
    PHPhotoLibrary::requestAuthorization([wrapper](PHAuthorizationStatus) { wrapper(); });  // the status is read again
  });
}

// ---- albums ----

void VNQMImageManager::getCameraRollAlbum(bool allowPickingVideo, bool allowPickingImage, bool needFetchAssets,
                                          const std::function<void(std::shared_ptr<VNQMAlbumModel>)>& completion) {
  const auto options = fetchOptions(allowPickingVideo, allowPickingImage, sortAscendingByModificationDate_);
  auto smart = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::SmartAlbum, PHAssetCollectionSubtypeAny);
  for (const auto& collection : *smart) {
    // Albums with an estimate of zero are skipped before the costlier fetch of their assets.
    if (!collection || collection->estimatedAssetCount() == 0 || !isCameraRollAlbum(*collection)) continue;
    auto result = PHAsset::fetchAssetsInAssetCollection(*collection, options);
    auto model = modelWithResult(result, collection->localizedTitle(), true, needFetchAssets);
    if (completion) completion(model);
    // The first match ends the search. If no album matches, the loop runs out and `completion` is
    // not called.
    return;
  }
}

void VNQMImageManager::getAllAlbums(bool allowPickingVideo, bool allowPickingImage, bool needFetchAssets,
                                    const std::function<void(std::vector<std::shared_ptr<VNQMAlbumModel>>)>& completion) {
  const auto options = fetchOptions(allowPickingVideo, allowPickingImage, sortAscendingByModificationDate_);
  using Type = PHAssetCollectionType;
  // Collected as the common base type, because the top-level user collections can hold folders as
  // well as albums. The order of the appends is the order of the final list, apart from the camera
  // roll.
  std::vector<std::shared_ptr<PHCollection>> walk;
  auto append = [&walk](const auto& result) { walk.insert(walk.end(), result->begin(), result->end()); };
  append(PHAssetCollection::fetchAssetCollectionsWithType(Type::Album, PHAssetCollectionSubtypeAlbumMyPhotoStream));
  append(PHAssetCollection::fetchAssetCollectionsWithType(Type::SmartAlbum, PHAssetCollectionSubtypeAny));
  append(PHCollection::fetchTopLevelUserCollectionsWithOptions());
  append(PHAssetCollection::fetchAssetCollectionsWithType(Type::Album, PHAssetCollectionSubtypeAlbumSyncedAlbum));
  append(PHAssetCollection::fetchAssetCollectionsWithType(Type::Album, PHAssetCollectionSubtypeAlbumCloudShared));

  const auto delegate = pickerDelegate();
  std::vector<std::shared_ptr<VNQMAlbumModel>> albums;
  for (const auto& item : walk) {
    auto collection = std::dynamic_pointer_cast<PHAssetCollection>(item);  // folders are passed over, not opened
    if (!collection || collection->estimatedAssetCount() == 0) continue;
    auto result = PHAsset::fetchAssetsInAssetCollection(*collection, options);
    // The estimate above covers the whole album; this count is taken after the media type filter,
    // so an album of videos drops out when only images are allowed.
    if (result->count() == 0) continue;
    const std::string title = collection->localizedTitle();
    // The delegate is asked before the hidden and recently deleted albums are dropped, so it can
    // be called for those too.
    if (delegate && delegate->isAlbumCanSelect(title, result) == false) continue;
    const int64_t subtype = collection->assetCollectionSubtype();
    if (subtype == PHAssetCollectionSubtypeSmartAlbumAllHidden || subtype == PHAssetCollectionSubtypeSmartAlbumRecentlyDeleted)
      continue;
    // Inserted at the front wherever the walk met it, so the camera roll leads the list; the
    // others keep their order.
    if (isCameraRollAlbum(*collection)) albums.insert(albums.begin(), modelWithResult(result, title, true, needFetchAssets));
    else albums.push_back(modelWithResult(result, title, false, needFetchAssets));
  }
  // Called even when no album is left, then with an empty list.
  if (completion) completion(std::move(albums));
}

std::shared_ptr<VNQMAlbumModel> VNQMImageManager::modelWithResult(const AssetResult& result, const std::string& name,
                                                                  bool isCameraRoll, bool needFetchAssets) {
  auto model = std::make_shared<VNQMAlbumModel>();
  model->setResult(result, needFetchAssets);
  model->setName(name);
  model->setIsCameraRoll(isCameraRoll);
  // Counts what was fetched, before the delegate and size filters for single assets, so it can
  // exceed the number of models made from the same result.
  model->setCount(result ? int64_t(result->count()) : 0);
  return model;
}

bool VNQMImageManager::isCameraRollAlbum(const PHAssetCollection& collection) const {
  // Goes by subtype and not by title, since the title changes with the device's language.
  return collection.assetCollectionSubtype() == PHAssetCollectionSubtypeSmartAlbumUserLibrary;
}

// ---- assets ----

void VNQMImageManager::getAssetsFromFetchResult(const AssetResult& result, const std::function<void(AssetModels)>& completion) {
  // Takes the allowed kinds from the shared configuration, for callers that have no flags of their
  // own.
  auto& config = VNQMImagePickerConfig::sharedInstance();
  getAssetsFromFetchResult(result, config.allowPickingVideo(), config.allowPickingImage(), completion);
}

void VNQMImageManager::getAssetsFromFetchResult(const AssetResult& result, bool allowPickingVideo, bool allowPickingImage,
                                                const std::function<void(AssetModels)>& completion) {
  // A null result ends without a callback, whereas an empty one calls back with an empty list.
  if (!result) return;
  AssetModels models;
  for (const auto& asset : *result)
    if (auto model = assetModelWithAsset(asset, allowPickingVideo, allowPickingImage)) models.push_back(std::move(model));
  if (completion) completion(std::move(models));
}

void VNQMImageManager::getAssetFromFetchResult(const AssetResult& result, size_t index, bool allowPickingVideo,
                                               bool allowPickingImage,
                                               const std::function<void(std::shared_ptr<VNQMAssetModel>)>& completion) {
  if (!result) return;
  auto asset = result->objectAtIndex(index);
  auto model = asset ? assetModelWithAsset(asset, allowPickingVideo, allowPickingImage) : nullptr;
  // Called with null when there is no asset at the index or a filter rejects it, so the receiver
  // has to test the model.
  if (completion) completion(model);
}

std::shared_ptr<VNQMAssetModel> VNQMImageManager::assetModelWithAsset(const std::shared_ptr<PHAsset>& asset,
                                                                      bool allowPickingVideo, bool allowPickingImage) {
  if (!asset) return nullptr;
  // The delegate's refusal comes first and overrides the flags and size limits below.
  if (auto delegate = pickerDelegate(); delegate && delegate->isAssetCanSelect(asset) == false) return nullptr;
  const uint64_t type = getAssetType(asset);
  if (type == VNQMAssetModelMediaTypeVideo && !allowPickingVideo) return nullptr;
  // Audio is tested by neither flag, so it passes whichever kinds are allowed.
  if ((type == VNQMAssetModelMediaTypePhoto || type == VNQMAssetModelMediaTypePhotoGif) && !allowPickingImage) return nullptr;
  if (hideWhenCanNotSelect_ && !isPhotoSelectableWithAsset(asset)) return nullptr;
  int64_t seconds = 0;
  // Formatting without decimals rounds to the nearest second where a cast would cut: 9.6 becomes
  // 10 and shows as "0:10". Other types keep 0 seconds and carry the text "0:00".
  if (type == VNQMAssetModelMediaTypeVideo) seconds = std::atoll(format("%0.0f", asset->duration()).c_str());
  return VNQMAssetModel::modelWithAsset(asset, type, getNewTimeFromDurationSecond(seconds));
}

uint64_t VNQMImageManager::getAssetType(const std::shared_ptr<PHAsset>& asset) const {
  if (!asset) return VNQMAssetModelMediaTypePhoto;
  switch (asset->mediaType()) {
    case PHAssetMediaType::Video: return VNQMAssetModelMediaTypeVideo;
    case PHAssetMediaType::Audio: return VNQMAssetModelMediaTypeAudio;
    case PHAssetMediaType::Image:
      // Images are told apart by file name alone; without a name the empty string is tested and
      // the asset counts as a plain photo.
      return qm_hasSuffix(asset->valueForKey("filename").value_or(""), "GIF") ? VNQMAssetModelMediaTypePhotoGif
                                                                              : VNQMAssetModelMediaTypePhoto;
    default: return VNQMAssetModelMediaTypePhoto;
  }
}

bool VNQMImageManager::isAssetsArray(const std::vector<std::shared_ptr<PHAsset>>& assets,
                                     const std::shared_ptr<PHAsset>& asset) const {
  for (const auto& a : assets)
    if (a == asset) return true;
  return false;
}

std::string VNQMImageManager::getAssetIdentifier(const std::shared_ptr<PHAsset>& asset) const {
  return asset ? asset->localIdentifier() : std::string();
}

CGSize VNQMImageManager::photoSizeWithAsset(const std::shared_ptr<PHAsset>& asset) const {
  // In pixels, not points; a null asset counts as 0 by 0.
  return asset ? CGSizeMake(double(asset->pixelWidth()), double(asset->pixelHeight())) : CGSizeMake(0, 0);
}

bool VNQMImageManager::isPhotoSelectableWithAsset(const std::shared_ptr<PHAsset>& asset) const {
  const CGSize size = photoSizeWithAsset(asset);
  // Falling short on one side is enough to be refused, while a side equal to its minimum passes.
  // With both minimums at 100, a 100 by 99 picture fails.
  return !(size.width < double(minPhotoWidthSelectable_) || size.height < double(minPhotoHeightSelectable_));
}

// ---- texts ----

std::string VNQMImageManager::getNewTimeFromDurationSecond(int64_t d) {
  const long long s = d;
  // A single digit needs its zero written out: 9 gives "0:09" and 59 gives "0:59".
  if (d <= 9) return format("0:0%lld", s);
  if (d <= 59) return format("0:%lld", s);
  // Hours are not split off: 65 gives "1:05" and 3725 gives "62:05".
  const long long minutes = d / 60, seconds = d % 60;
  return seconds <= 9 ? format("%lld:0%lld", minutes, seconds) : format("%lld:%lld", minutes, seconds);
}

std::string VNQMImageManager::getBytesFromDataLength(int64_t n) {
  // The limit is a tenth of 1024 * 1024, rounded up. The inner division drops the partial
  // kilobyte: 104858 / 1024 is 102, and 102 / 1024.0 prints as "0.1M". One byte less takes the
  // next branch and prints "102K".
  if (n >= 104858) return format("%0.1fM", double(n / 1024) / 1024.0);
  if (n >= 1024) return format("%0.0fK", double(n) / 1024.0);
  return format("%lldB", static_cast<long long>(n));
}

void VNQMImageManager::getPhotosBytesWithArray(const AssetModels& models, std::function<void(std::string)> completion) {
  if (models.empty()) {
    // Answered here directly, since without a request there would be no reply to trigger the
    // callback.
    if (completion) completion("0B");
    return;
  }
  // One running total and count for the requests of this call, answered on any thread.
  struct Tally {
    std::mutex mutex;
    int64_t bytes = 0;
    size_t counted = 0;
  };
  // Shared by the reply blocks, which keep it alive after this method has returned. Every model in
  // the list has to be non-null, as the loop reads it unchecked.
  auto tally = std::make_shared<Tally>();
  const size_t expected = models.size();
  PHImageRequestOptions options;
  options.resizeMode = PHImageRequestOptionsResizeMode::Fast;
  // Lets the library download pictures that are not on the device, so a reply can take a while.
  options.networkAccessAllowed = true;
  for (const auto& model : models) {
    const bool video = model->type == VNQMAssetModelMediaTypeVideo;
    PHImageManager::defaultManager().requestImageDataForAsset(
        model->asset, options,
        [tally, expected, video, completion](std::optional<std::vector<uint8_t>> data, std::string, int64_t,
                                             const PHImageResultInfo&) {
          if (video) {
            if (completion) completion("video");
            return;
          }
          int64_t total = 0;
          {
            std::lock_guard lock(tally->mutex);
            // A picture without data adds nothing but is still counted below; otherwise one failed
            // request would hold back the total for good.
            tally->bytes += data ? int64_t(data->size()) : 0;
            // Counting and comparing under the same lock lets just one photo reply, the one that
            // completes the count, go on to report. With three photos the first two return here.
            if (++tally->counted != expected) return;
            total = tally->bytes;
          }
          // Runs after the lock is released, so a slow callback doesn't hold the tally's mutex.
          if (completion) completion(getBytesFromDataLength(total));
        });
  }
}
