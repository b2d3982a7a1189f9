#include "plugins/media/picker/VNQMImageManager.h"

#include <utility>

std::shared_ptr<VNQMImageManager> VNQMImageManager::manager() {
  static const auto shared = std::make_shared<VNQMImageManager>();
  return shared;
}

namespace {
template <class T>
T read(std::mutex& mutex, const T& field) {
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
}  // namespace

std::shared_ptr<ZPBaseOption> VNQMImageManager::option() const { return read(mutex_, option_); }
void VNQMImageManager::setOption(std::shared_ptr<ZPBaseOption> o) { write(mutex_, option_, std::move(o)); }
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
