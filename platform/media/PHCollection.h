#pragma once
// Photo-library collections: albums (asset collections: type 1 regular, 2 smart, with the
// platform's subtypes) and folders of them (collection lists). One object per collection for
// the library's life, so collections compare by object. Any thread.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/media/PHFetchOptions.h"
#include "platform/media/PHFetchResult.h"

enum class PHAssetCollectionType : int64_t { Album = 1, SmartAlbum = 2 };
// The subtypes the picker tells apart; any other number is an ordinary album's.
inline constexpr int64_t PHAssetCollectionSubtypeAlbumRegular = 2;
inline constexpr int64_t PHAssetCollectionSubtypeAlbumSyncedAlbum = 5;
inline constexpr int64_t PHAssetCollectionSubtypeAlbumMyPhotoStream = 100;
inline constexpr int64_t PHAssetCollectionSubtypeAlbumCloudShared = 101;
inline constexpr int64_t PHAssetCollectionSubtypeSmartAlbumVideos = 202;
inline constexpr int64_t PHAssetCollectionSubtypeSmartAlbumAllHidden = 205;
inline constexpr int64_t PHAssetCollectionSubtypeSmartAlbumUserLibrary = 209;
inline constexpr int64_t PHAssetCollectionSubtypeSmartAlbumRecentlyDeleted = 1000000201;
inline constexpr int64_t PHAssetCollectionSubtypeAny = std::numeric_limits<int64_t>::max();

class PHCollection {
 public:
  virtual ~PHCollection() = default;
  const std::string& localIdentifier() const { return localIdentifier_; }
  std::string localizedTitle() const;

  // The top-level albums and folders the user made.
  static std::shared_ptr<PHFetchResult<PHCollection>> fetchTopLevelUserCollectionsWithOptions(
      const PHFetchOptions& options = {});

  explicit PHCollection(std::string localIdentifier) : localIdentifier_(std::move(localIdentifier)) {}

 private:
  const std::string localIdentifier_;
};

class PHAssetCollection : public PHCollection {
 public:
  using PHCollection::PHCollection;
  PHAssetCollectionType assetCollectionType() const;
  int64_t assetCollectionSubtype() const;
  // The assets the app may see in it now.
  int64_t estimatedAssetCount() const;

  // PHAssetCollectionSubtypeAny matches every subtype.
  static std::shared_ptr<PHFetchResult<PHAssetCollection>> fetchAssetCollectionsWithType(
      PHAssetCollectionType type, int64_t subtype, const PHFetchOptions& options = {});
};

class PHCollectionList : public PHCollection {
 public:
  using PHCollection::PHCollection;
  // What the folder holds: albums and folders.
  static std::shared_ptr<PHFetchResult<PHCollection>> fetchCollectionsInCollectionList(const PHCollectionList& list,
                                                                                      const PHFetchOptions& options = {});
};
