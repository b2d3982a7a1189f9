#pragma once
// The photo library over the simulated phone's (platform/device/SimulatedPhotoLibrary): the
// authorisation with and without the read-write access level, its prompt, changes made in
// blocks of change requests, change observers and the limited-library picker. Requests and
// changes are answered, and observers told, on the library's own serial queue. It hands out
// one object per asset and per collection for its whole life. Any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/NSError.h"

class DispatchQueue;
class PHAsset;
class PHCollection;
class UIViewController;

enum class PHAuthorizationStatus : int64_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, Limited = 4 };
enum class PHAccessLevel : int64_t { AddOnly = 1, ReadWrite = 2 };

inline constexpr const char* PHPhotosErrorDomain = "PHPhotosErrorDomain";
inline constexpr int64_t PHPhotosErrorAccessUserDenied = 3311;
inline constexpr int64_t PHPhotosErrorInvalidResource = 3302;

// What changed, as the observers are told.
struct PHChange {
  PhotoLibraryChange details;
};

class PHPhotoLibraryChangeObserver {
 public:
  virtual ~PHPhotoLibraryChangeObserver() = default;
  virtual void photoLibraryDidChange(const PHChange& change) = 0;
};

class PHPhotoLibrary {
 public:
  static PHPhotoLibrary& sharedPhotoLibrary();

  // Without the level limited access reads as authorised.
  static PHAuthorizationStatus authorizationStatus();
  static PHAuthorizationStatus authorizationStatusForAccessLevel(PHAccessLevel level);
  // Asks the user while nothing is determined, else answers the status; the handler runs
  // on the library's queue.
  static void requestAuthorization(std::function<void(PHAuthorizationStatus)> handler);
  static void requestAuthorizationForAccessLevel(PHAccessLevel level, std::function<void(PHAuthorizationStatus)> handler);

  // The block makes change requests (PHAssetChangeRequest); they are applied together, or
  // not at all, once it returns. Block and completion run on the library's queue.
  void performChanges(std::function<void()> changes, std::function<void(bool, std::optional<NSError>)> completion);
  // The same on the calling thread.
  bool performChangesAndWait(std::function<void()> changes, NSError* error = nullptr);

  // Observers are held weakly and told of every change, the limited selection's included.
  void registerChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer);
  void unregisterChangeObserver(const PHPhotoLibraryChangeObserver* observer);

  // The system's picker of the limited selection: the user's answer the device holds
  // becomes the selection on the next main-queue turn.
  void presentLimitedLibraryPickerFromViewController(const std::shared_ptr<UIViewController>& controller);

  // The stand-in's own: the objects of records and albums, and the records the app may see.
  std::shared_ptr<PHAsset> assetForRecord(const PhotoLibraryRecord& record);
  std::shared_ptr<PHCollection> collectionForAlbum(const PhotoLibraryAlbum& album);
  std::vector<PhotoLibraryRecord> visibleRecords() const;
  std::shared_ptr<DispatchQueue> queue() const { return queue_; }

 private:
  PHPhotoLibrary();
  void tell(const PhotoLibraryChange& change);

  // set in the constructor
  std::shared_ptr<DispatchQueue> queue_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<PHAsset>> assets_;            // guarded by mutex_
  std::map<std::string, std::shared_ptr<PHCollection>> collections_;  // guarded by mutex_
  std::vector<std::weak_ptr<PHPhotoLibraryChangeObserver>> observers_;  // guarded by mutex_
};
