/*
 * Answers asset queries in one pipeline: each public fetch picks candidate records from those the
 * app may see, and the shared fetch() filters them, sorts them and swaps each record for the
 * library's PHAsset object. An asset holds a copy of its record under a mutex; the plain getters
 * read that copy, while record() first refreshes it from the simulated library.
 */
#include "platform/media/PHAsset.h"

#include <algorithm>

#include "platform/media/PHCollection.h"
#include "platform/media/PHPhotoLibrary.h"

namespace {
// No predicate keeps everything; "mediaType" is the one key understood.
bool keeps(const std::optional<NSPredicate>& predicate, const PhotoLibraryRecord& record) {
  if (!predicate) return true;
  if (predicate->key == "mediaType") return record.mediaType == predicate->value;
  return false;  // a key assets do not have matches nothing
}

// Takes the records by value because it erases and reorders its own copy.
std::shared_ptr<PHFetchResult<PHAsset>> fetch(std::vector<PhotoLibraryRecord> records, const PHFetchOptions& options) {
  std::erase_if(records, [&](const auto& r) { return !keeps(options.predicate, r); });
  // Sorting runs from the last descriptor to the first: each stable sort keeps the earlier order
  // among equal dates, so the first descriptor decides in the end. Other keys are skipped, and
  // with no descriptor the caller's order stands.
  for (auto d = options.sortDescriptors.rbegin(); d != options.sortDescriptors.rend(); ++d) {
    if (d->key != "creationDate") continue;
    const bool ascending = d->ascending;
    std::stable_sort(records.begin(), records.end(), [ascending](const auto& a, const auto& b) {
      return ascending ? a.creationDate < b.creationDate : a.creationDate > b.creationDate;
    });
  }
  auto& library = PHPhotoLibrary::sharedPhotoLibrary();
  std::vector<std::shared_ptr<PHAsset>> assets;
  assets.reserve(records.size());
  // Going through the library, not building assets here, is what keeps assets comparable by
  // object.
  for (const auto& r : records) assets.push_back(library.assetForRecord(r));
  return std::make_shared<PHFetchResult<PHAsset>>(std::move(assets));
}
}  // namespace

// Getters return by value, so nothing refers into record_ once the lock is released.
#define PHASSET_READ(type, name, expr) \
  type PHAsset::name() const {         \
    std::lock_guard lock(mutex_);      \
    return expr;                       \
  }
PHASSET_READ(PHAssetMediaType, mediaType, PHAssetMediaType(record_.mediaType))
PHASSET_READ(uint64_t, mediaSubtypes, record_.mediaSubtypes)
PHASSET_READ(int64_t, pixelWidth, record_.pixelWidth)
PHASSET_READ(int64_t, pixelHeight, record_.pixelHeight)
PHASSET_READ(double, duration, record_.duration)
PHASSET_READ(std::string, localIdentifier, record_.localIdentifier)
PHASSET_READ(double, creationDate, record_.creationDate)
#undef PHASSET_READ

PhotoLibraryRecord PHAsset::record() const {
  // Edits and downloads change the library's record; a removed asset keeps its last one.
  auto live = SimulatedPhotoLibrary::current().record(localIdentifier());
  // Locked only now: localIdentifier() above takes the same mutex, which is not recursive, so
  // locking before that call would deadlock.
  std::lock_guard lock(mutex_);
  if (live) record_ = *live;
  return record_;
}

// Reads the held copy without asking the library for a newer one.
std::optional<std::string> PHAsset::valueForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (key == "filename") return record_.filename;
  if (key == "uniformTypeIdentifier") return record_.uniformTypeIdentifier;
  return std::nullopt;
}

void PHAsset::update(PhotoLibraryRecord record) {
  std::lock_guard lock(mutex_);
  record_ = std::move(record);
}

std::shared_ptr<PHFetchResult<PHAsset>> PHAsset::fetchAssetsWithOptions(const PHFetchOptions& options) {
  return fetch(PHPhotoLibrary::sharedPhotoLibrary().visibleRecords(), options);
}

std::shared_ptr<PHFetchResult<PHAsset>> PHAsset::fetchAssetsInAssetCollection(const PHAssetCollection& collection,
                                                                              const PHFetchOptions& options) {
  auto album = SimulatedPhotoLibrary::current().album(collection.localIdentifier());
  // An unknown collection or a folder gives an empty result, not null.
  if (!album || album->isFolder) return std::make_shared<PHFetchResult<PHAsset>>();
  auto visible = PHPhotoLibrary::sharedPhotoLibrary().visibleRecords();
  // These two smart albums are computed from the visible records; the asset list stored with the
  // album is not consulted.
  if (album->type == int64_t(PHAssetCollectionType::SmartAlbum) &&
      album->subtype == PHAssetCollectionSubtypeSmartAlbumUserLibrary)
    return fetch(std::move(visible), options);
  if (album->type == int64_t(PHAssetCollectionType::SmartAlbum) &&
      album->subtype == PHAssetCollectionSubtypeSmartAlbumVideos) {
    std::erase_if(visible, [](const auto& r) { return r.mediaType != int64_t(PHAssetMediaType::Video); });
    return fetch(std::move(visible), options);
  }
  std::vector<PhotoLibraryRecord> inAlbum;
  // Walks the album's list, not the visible records, so the result starts in album order; assets
  // the app may not see drop out.
  for (const auto& id : album->assets) {
    auto found = std::find_if(visible.begin(), visible.end(), [&](const auto& r) { return r.localIdentifier == id; });
    if (found != visible.end()) inAlbum.push_back(*found);
  }
  return fetch(std::move(inAlbum), options);
}

std::shared_ptr<PHFetchResult<PHAsset>> PHAsset::fetchAssetsWithLocalIdentifiers(
    const std::vector<std::string>& identifiers, const PHFetchOptions& options) {
  auto visible = PHPhotoLibrary::sharedPhotoLibrary().visibleRecords();
  std::vector<PhotoLibraryRecord> found;
  // Results follow the order of the identifiers asked for, until a sort descriptor changes it.
  // Unknown or hidden ones are left out, and one given twice appears twice: {b, a, b} yields three
  // entries.
  for (const auto& id : identifiers) {
    auto it = std::find_if(visible.begin(), visible.end(), [&](const auto& r) { return r.localIdentifier == id; });
    if (it != visible.end()) found.push_back(*it);
  }
  return fetch(std::move(found), options);
}
