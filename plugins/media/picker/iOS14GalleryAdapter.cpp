/*
 * Ties one observer registration to this object's life: adapatar registers, each change is passed
 * to the block if one is set, and the destructor unregisters.
 */
#include "plugins/media/picker/iOS14GalleryAdapter.h"

#include "platform/device/Device.h"

namespace {
bool hasLimitedAccess() { return Device::current().systemMajorVersion() >= 14; }
}  // namespace

iOS14GalleryAdapter::~iOS14GalleryAdapter() {
  // Passes the raw pointer because shared_from_this no longer works in a destructor.
  if (registered_) PHPhotoLibrary::sharedPhotoLibrary().unregisterChangeObserver(this);
}

void iOS14GalleryAdapter::adapatar() {
  if (!hasLimitedAccess()) return;
  // Needs a shared_ptr to own this object already, so it cannot move into the constructor.
  PHPhotoLibrary::sharedPhotoLibrary().registerChangeObserver(shared_from_this());
  registered_ = true;
  status_ = int64_t(PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::ReadWrite));
}

void iOS14GalleryAdapter::photoLibraryDidChange(const PHChange& change) {
  if (changeBlock_) changeBlock_(change);
}
