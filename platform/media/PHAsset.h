#pragma once
// One photo-library asset: a photo, video or sound with its kind, pixel size, duration,
// identifier and creation date, and its key-value "filename" and "uniformTypeIdentifier".
// Each asset is one object for the library's life (PHPhotoLibrary hands out the same object
// for every fetch), so assets compare by object. Any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/PHFetchOptions.h"
#include "platform/media/PHFetchResult.h"

enum class PHAssetMediaType : int64_t { Unknown = 0, Image = 1, Video = 2, Audio = 3 };
inline constexpr uint64_t PHAssetMediaSubtypeVideoHighFrameRate = 0x20000;

class PHAssetCollection;

class PHAsset {
 public:
  PHAssetMediaType mediaType() const;
  uint64_t mediaSubtypes() const;
  int64_t pixelWidth() const;
  int64_t pixelHeight() const;
  double duration() const;  // seconds
  std::string localIdentifier() const;
  double creationDate() const;  // seconds since 1970
  // "filename" and "uniformTypeIdentifier"; nothing for other keys.
  std::optional<std::string> valueForKey(const std::string& key) const;

  // The stand-in's own: the files behind the asset and whether its full picture is only in
  // the cloud (the image manager reads them), as the library holds them now.
  PhotoLibraryRecord record() const;

  // Fetches over the assets the app may see (all with full access, the selection with a
  // limited one, none without access).
  static std::shared_ptr<PHFetchResult<PHAsset>> fetchAssetsWithOptions(const PHFetchOptions& options = {});
  static std::shared_ptr<PHFetchResult<PHAsset>> fetchAssetsInAssetCollection(const PHAssetCollection& collection,
                                                                              const PHFetchOptions& options = {});
  static std::shared_ptr<PHFetchResult<PHAsset>> fetchAssetsWithLocalIdentifiers(
      const std::vector<std::string>& identifiers, const PHFetchOptions& options = {});

  explicit PHAsset(PhotoLibraryRecord record) : record_(std::move(record)) {}
  // The library refreshes what can change (edits, downloads).
  void update(PhotoLibraryRecord record);

 private:
  mutable std::mutex mutex_;
  mutable PhotoLibraryRecord record_;  // guarded by mutex_
};
