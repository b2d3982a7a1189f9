/*
 * Answers authorisation questions, applies blocks of change requests and passes on change news,
 * all on top of the one SimulatedPhotoLibrary that holds the records and the permission. A change
 * block fills a PHChangeBlockScope; apply() then turns its requests into records and adds them in
 * one call. News comes back through the listener set in the constructor to tell(), which moves to
 * the serial queue before it calls observers. mutex_ guards the observer list and the two object
 * maps, and is released before observers are called.
 */
#include "platform/media/PHPhotoLibrary.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHAssetChangeRequest.h"
#include "platform/media/PHCollection.h"
#include "platform/media/PhotoLibraryImport.h"

namespace {
// The enums are matched by number, so a permission must have the same value as its status;
// reordering either one changes answers without a compile error.
PHAuthorizationStatus statusOf(PhotoLibraryPermission p) { return PHAuthorizationStatus(int64_t(p)); }

// Limited access is authorised for callers that do not ask for a level.
PHAuthorizationStatus withoutLevel(PHAuthorizationStatus s) {
  return s == PHAuthorizationStatus::Limited ? PHAuthorizationStatus::Authorized : s;
}

// Works in two phases: each request first becomes a record in made, and the library is touched
// only once the last one has succeeded.
std::optional<NSError> apply(const std::vector<std::shared_ptr<PHAssetChangeRequest>>& requests) {
  // Asked at the read-write level because AddOnly would turn Limited into Authorized and the
  // selection step at the end would be skipped.
  const auto status = PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::ReadWrite);
  if (status != PHAuthorizationStatus::Authorized && status != PHAuthorizationStatus::Limited)
    return NSError::make(PHPhotosErrorDomain, PHPhotosErrorAccessUserDenied, "The user has not granted access to the library");
  std::vector<PhotoLibraryRecord> made;
  // Takes each record's file to sit in a folder of its own, so the whole parent folder goes. The
  // error_code overload keeps a failed removal from throwing in place of the error being returned.
  auto undo = [&made] {
    std::error_code ec;
    for (const auto& r : made) std::filesystem::remove_all(std::filesystem::path(r.file).parent_path(), ec);
  };
  for (const auto& request : requests) {
    if (request->resources().empty()) {
      undo();
      return NSError::make(PHPhotosErrorDomain, PHPhotosErrorInvalidResource, "A new asset needs a resource");
    }
    // The first resource is the asset's picture or movie.
    const auto& resource = request->resources().front();
    const bool video = resource.type == PHAssetResourceType::Video;
    std::string name = resource.options.originalFilename;
    Result<PhotoLibraryRecord> record = NSError{};
    if (!resource.file.empty()) {
      record = PhotoLibraryImport::recordForFile(resource.file, name, resource.options.shouldMoveFile);
    } else {
      if (name.empty()) name = PhotoLibraryImport::nameForData(resource.data, video);
      // Data is written out first and then taken in like a file, moved rather than copied since
      // the written file has no other use.
      auto placed = PhotoLibraryImport::placeData(resource.data, name);
      record = placed ? PhotoLibraryImport::recordForFile(placed.value(), name, true) : Result<PhotoLibraryRecord>(placed.error());
      // Clears the folder placeData used, whether recordForFile succeeded or failed, so a good
      // record's file must already lie elsewhere.
      if (placed) std::filesystem::remove_all(std::filesystem::path(placed.value()).parent_path());
    }
    if (!record) {
      undo();
      return record.error();
    }
    auto r = record.value();
    // The change block may have kept the placeholder's identifier, so the record has to carry the
    // same one to be found by it later.
    r.localIdentifier = request->placeholderForCreatedAsset()->localIdentifier();
    if (request->creationDate()) r.creationDate = *request->creationDate();
    made.push_back(std::move(r));
  }
  auto& library = SimulatedPhotoLibrary::current();
  library.addAll(made);
  // A limited access sees what the app itself adds.
  if (status == PHAuthorizationStatus::Limited && !made.empty()) {
    // The set is extended, not replaced: with {A} selected and B made, {A, B} is written back.
    auto selection = library.limitedSelection();
    for (const auto& r : made) selection.insert(r.localIdentifier);
    library.setLimitedSelection(std::move(selection));
  }
  return std::nullopt;
}
}  // namespace

PHPhotoLibrary& PHPhotoLibrary::sharedPhotoLibrary() {
  // Lives for the process: observers that outlive statics (a picker the app's window still
  // holds at exit) unregister from it while the process ends.
  static PHPhotoLibrary* library = new PHPhotoLibrary;
  return *library;
}

// The listener captures a bare this, which stays valid because the one instance is never deleted.
PHPhotoLibrary::PHPhotoLibrary() : queue_(DispatchQueue::serial("com.vexo.photos.library")) {
  SimulatedPhotoLibrary::current().listen([this](const PhotoLibraryChange& change) { tell(change); });
}

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() {
  return withoutLevel(statusOf(SimulatedPhotoLibrary::current().permission()));
}

PHAuthorizationStatus PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel level) {
  const auto status = statusOf(SimulatedPhotoLibrary::current().permission());
  return level == PHAccessLevel::ReadWrite ? status : withoutLevel(status);
}

void PHPhotoLibrary::requestAuthorization(std::function<void(PHAuthorizationStatus)> handler) {
  // The permission is read when the task runs, not at the call. Tasks run one after another, so a
  // second request is checked only after the first one's askUser() has returned.
  sharedPhotoLibrary().queue_->async([handler = std::move(handler)] {
    auto& device = SimulatedPhotoLibrary::current();
    auto status = device.permission() == PhotoLibraryPermission::NotDetermined ? device.askUser() : device.permission();
    if (handler) handler(withoutLevel(statusOf(status)));
  });
}

void PHPhotoLibrary::requestAuthorizationForAccessLevel(PHAccessLevel level,
                                                        std::function<void(PHAuthorizationStatus)> handler) {
  sharedPhotoLibrary().queue_->async([level, handler = std::move(handler)] {
    auto& device = SimulatedPhotoLibrary::current();
    auto status = statusOf(device.permission() == PhotoLibraryPermission::NotDetermined ? device.askUser() : device.permission());
    if (handler) handler(level == PHAccessLevel::ReadWrite ? status : withoutLevel(status));
  });
}

void PHPhotoLibrary::performChanges(std::function<void()> changes,
                                    std::function<void(bool, std::optional<NSError>)> completion) {
  queue_->async([this, changes = std::move(changes), completion = std::move(completion)] {
    NSError error;
    const bool ok = performChangesAndWait(changes, &error);
    if (completion) completion(ok, ok ? std::nullopt : std::optional(error));
  });
}

// The requests are taken out before the scope closes and applied after it. An empty block still
// needs access to succeed. error is written only on failure.
bool PHPhotoLibrary::performChangesAndWait(std::function<void()> changes, NSError* error) {
  std::vector<std::shared_ptr<PHAssetChangeRequest>> requests;
  {
    PHChangeBlockScope scope;
    if (changes) changes();
    requests = scope.requests();
  }
  auto failure = apply(requests);
  if (failure && error) *error = *failure;
  return !failure;
}

void PHPhotoLibrary::registerChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(observer);
}

void PHPhotoLibrary::unregisterChangeObserver(const PHPhotoLibraryChangeObserver* observer) {
  std::lock_guard lock(mutex_);
  // Expired entries are swept out in the same pass, and an observer registered twice loses both
  // entries.
  std::erase_if(observers_, [observer](const auto& w) {
    auto o = w.lock();
    return !o || o.get() == observer;
  });
}

void PHPhotoLibrary::tell(const PhotoLibraryChange& change) {
  queue_->async([this, change] {
    // Strong pointers keep the observers alive for the round, and calling them without the lock
    // lets a callback register or unregister without deadlock. One unregistered after this copy
    // still hears the change.
    std::vector<std::shared_ptr<PHPhotoLibraryChangeObserver>> observers;
    {
      std::lock_guard lock(mutex_);
      for (const auto& w : observers_)
        if (auto o = w.lock()) observers.push_back(std::move(o));
    }
    for (const auto& o : observers) o->photoLibraryDidChange(PHChange{change});
  });
}

// The controller is not used. With no answer waiting when the main-queue task runs, the selection
// stays as it is.
void PHPhotoLibrary::presentLimitedLibraryPickerFromViewController(const std::shared_ptr<UIViewController>&) {
  auto& device = SimulatedPhotoLibrary::current();
  device.noteLimitedPickerShown();
  DispatchQueue::main()->async([] {
    auto& device = SimulatedPhotoLibrary::current();
    if (auto answer = device.takeLimitedPickerAnswer()) device.setLimitedSelection(std::move(*answer));
  });
}

std::shared_ptr<PHAsset> PHPhotoLibrary::assetForRecord(const PhotoLibraryRecord& record) {
  std::lock_guard lock(mutex_);
  // A new identifier gets an empty slot that is filled at once; a known one has its object updated
  // in place, so pointers handed out earlier stay the current ones.
  auto& asset = assets_[record.localIdentifier];
  if (!asset) asset = std::make_shared<PHAsset>(record);
  else asset->update(record);
  return asset;
}

std::shared_ptr<PHCollection> PHPhotoLibrary::collectionForAlbum(const PhotoLibraryAlbum& album) {
  std::lock_guard lock(mutex_);
  auto& collection = collections_[album.localIdentifier];
  if (!collection) {
    // The kind is settled the first time an identifier is seen; later calls return the kept object
    // without looking at isFolder.
    if (album.isFolder) collection = std::make_shared<PHCollectionList>(album.localIdentifier);
    else collection = std::make_shared<PHAssetCollection>(album.localIdentifier);
  }
  return collection;
}

std::vector<PhotoLibraryRecord> PHPhotoLibrary::visibleRecords() const {
  auto& device = SimulatedPhotoLibrary::current();
  switch (device.permission()) {
    case PhotoLibraryPermission::Authorized: return device.records();
    case PhotoLibraryPermission::Limited: {
      auto records = device.records();
      const auto selection = device.limitedSelection();
      // Keeps the library's order. Records A, B, C with the selection {B, X} give just B; X
      // matches nothing.
      std::erase_if(records, [&](const auto& r) { return !selection.count(r.localIdentifier); });
      return records;
    }
    default: return {};
  }
}
