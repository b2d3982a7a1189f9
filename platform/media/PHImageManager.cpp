#include "platform/media/PHImageManager.h"

#include <fstream>
#include <iterator>

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHPhotoLibrary.h"

namespace {
std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

PHImageManager& PHImageManager::defaultManager() {
  static PHImageManager manager;
  return manager;
}

PHImageRequestID PHImageManager::nextID() {
  std::lock_guard lock(mutex_);
  if (next_ <= 0) next_ = 1;  // wrapped: request numbers stay positive
  return next_++;
}

bool PHImageManager::takeCancelled(PHImageRequestID id) {
  std::lock_guard lock(mutex_);
  return cancelled_.erase(id) > 0;
}

void PHImageManager::cancelImageRequest(PHImageRequestID id) {
  std::lock_guard lock(mutex_);
  cancelled_.insert(id);
}

PHImageRequestID PHImageManager::requestImageDataForAsset(const std::shared_ptr<PHAsset>& asset,
                                                          const PHImageRequestOptions& options, DataHandler handler) {
  const PHImageRequestID id = nextID();
  auto answer = [this, id, asset, options, handler = std::move(handler)] {
    PHImageResultInfo info;
    info.requestID = id;
    if (takeCancelled(id)) {
      info.cancelled = true;
      if (handler) handler(std::nullopt, {}, 1, info);
      return;
    }
    const auto record = asset ? asset->record() : PhotoLibraryRecord{};
    if (!asset || record.file.empty()) {
      info.error = NSError::make(PHPhotosErrorDomain, PHPhotosErrorInvalidResource, "no such asset");
      if (handler) handler(std::nullopt, {}, 1, info);
      return;
    }
    if (record.cloudOnly && !options.networkAccessAllowed) {
      info.inCloud = true;
      if (handler) handler(std::nullopt, {}, 1, info);
      return;
    }
    const bool edited = options.version == PHImageRequestOptionsVersion::Current && !record.editedFile.empty();
    const std::string path = edited ? record.editedFile : record.file;
    auto data = readFile(path);
    auto header = CGImageSourceCopyHeaderAtPath(path);
    if (!data) info.error = NSError::make(PHPhotosErrorDomain, PHPhotosErrorInvalidResource, "cannot read " + path);
    const int64_t orientation = header && header->properties.orientation ? *header->properties.orientation : 1;
    if (handler) handler(std::move(data), header ? header->type : record.uniformTypeIdentifier, orientation, info);
  };
  if (options.synchronous) answer();
  else DispatchQueue::global()->async(std::move(answer));
  return id;
}
