/*
 * Collections hold only an identifier; titles, types and subtypes are looked up in the simulated
 * library at each call, so they follow its changes. The fetches share one helper that filters the
 * library's albums and turns each match into the library's collection object.
 */
#include "platform/media/PHCollection.h"

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHPhotoLibrary.h"

namespace {
// Empty once the library no longer knows the identifier; the getters below then fall back to
// defaults.
std::optional<PhotoLibraryAlbum> albumOf(const PHCollection& c) {
  return SimulatedPhotoLibrary::current().album(c.localIdentifier());
}

// Keeps the library's album order. The cast drops a collection that is not a T, so a fetch for
// asset collections cannot return a folder.
template <class T, class Keep>
std::shared_ptr<PHFetchResult<T>> collections(Keep keep) {
  auto& library = PHPhotoLibrary::sharedPhotoLibrary();
  std::vector<std::shared_ptr<T>> out;
  for (const auto& album : SimulatedPhotoLibrary::current().albums())
    if (keep(album))
      if (auto c = std::dynamic_pointer_cast<T>(library.collectionForAlbum(album))) out.push_back(std::move(c));
  return std::make_shared<PHFetchResult<T>>(std::move(out));
}

// A folder counts whatever its type and subtype; an album must be a regular one.
bool isUserCollection(const PhotoLibraryAlbum& a) {
  return a.isFolder || (a.type == int64_t(PHAssetCollectionType::Album) && a.subtype == PHAssetCollectionSubtypeAlbumRegular);
}
}  // namespace

std::string PHCollection::localizedTitle() const {
  auto album = albumOf(*this);
  return album ? album->title : std::string();
}

std::shared_ptr<PHFetchResult<PHCollection>> PHCollection::fetchTopLevelUserCollectionsWithOptions(const PHFetchOptions&) {
  return collections<PHCollection>([](const PhotoLibraryAlbum& a) { return a.parent.empty() && isUserCollection(a); });
}

PHAssetCollectionType PHAssetCollection::assetCollectionType() const {
  auto album = albumOf(*this);
  // An album that is gone reads as type 1, Album.
  return PHAssetCollectionType(album ? album->type : 1);
}

int64_t PHAssetCollection::assetCollectionSubtype() const {
  auto album = albumOf(*this);
  return album ? album->subtype : PHAssetCollectionSubtypeAlbumRegular;
}

// Runs a full fetch and counts it, so the cost grows with the library.
int64_t PHAssetCollection::estimatedAssetCount() const { return int64_t(PHAsset::fetchAssetsInAssetCollection(*this)->count()); }

std::shared_ptr<PHFetchResult<PHAssetCollection>> PHAssetCollection::fetchAssetCollectionsWithType(
    PHAssetCollectionType type, int64_t subtype, const PHFetchOptions&) {
  return collections<PHAssetCollection>([&](const PhotoLibraryAlbum& a) {
    return !a.isFolder && a.type == int64_t(type) && (subtype == PHAssetCollectionSubtypeAny || a.subtype == subtype);
  });
}

std::shared_ptr<PHFetchResult<PHCollection>> PHCollectionList::fetchCollectionsInCollectionList(
    const PHCollectionList& list, const PHFetchOptions&) {
  // Matches direct children only: what lies in a nested folder names that folder as its parent.
  const std::string parent = list.localIdentifier();
  return collections<PHCollection>([&](const PhotoLibraryAlbum& a) { return a.parent == parent; });
}
