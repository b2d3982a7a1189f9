#include "plugins/media/picker/NSBundleVNQMImagePicker.h"

#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/NSBundle.h"

std::shared_ptr<NSBundle> vnqm_imagePickerBundle() {
  auto code = NSBundle::bundleForClass("VNQMImagePickerController");
  auto path = code ? code->pathForResource("VNQMImagePickerController", "bundle") : std::nullopt;
  return path ? NSBundle::bundleWithPath(*path) : nullptr;
}

std::string vnqm_localizedStringForKey(const std::string& key) { return VNLocalizable::userLocalizedStringForKey(key); }
