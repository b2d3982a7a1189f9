#include "plugins/media/picker/NSBundleVNQMImagePicker.h"

#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/NSBundle.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"

std::shared_ptr<NSBundle> vnqm_imagePickerBundle() {
  auto code = NSBundle::bundleForClass("VNQMImagePickerController");
  auto path = code ? code->pathForResource("VNQMImagePickerController", "bundle") : std::nullopt;
  return path ? NSBundle::bundleWithPath(*path) : nullptr;
}

std::string vnqm_localizedStringForKey(const std::string& key) {
  // The app's own table first; a key it does not know comes back as itself, and the language
  // folder the picker chose (else the English one) has the picker's texts.
  auto text = VNLocalizable::userLocalizedStringForKey(key);
  if (text != key) return text;
  if (auto language = VNQMImagePickerConfig::sharedInstance().languageBundle())
    if (auto found = language->localizedStringForKey(key)) return *found;
  if (auto bundle = vnqm_imagePickerBundle())
    if (auto found = bundle->localizedStringForKey(key, "en")) return *found;
  return key;
}
