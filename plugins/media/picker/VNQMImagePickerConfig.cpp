/*
 * Turns a preferred language, or the device's first one when none is given, into a folder of the
 * picker bundle and keeps that folder's bundle for the process.
 */
#include "plugins/media/picker/VNQMImagePickerConfig.h"

#include "platform/device/Device.h"
#include "platform/foundation/NSBundle.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"

VNQMImagePickerConfig& VNQMImagePickerConfig::sharedInstance() {
  static VNQMImagePickerConfig config;  // made once, under the language's guard
  return config;
}

VNQMImagePickerConfig::VNQMImagePickerConfig() {
  setPreferredLanguage(std::nullopt);
  gifPreviewMaxImagesCount_ = 200;
}

std::string VNQMImagePickerConfig::languageFolderFor(const std::string& language) {
  // Tested in order, first match wins: "zh-Hans-CN" gives "zh-Hans", while "fr-FR" falls through
  // to "en".
  if (language.find("zh-Hans") != std::string::npos) return "zh-Hans";
  if (language.find("zh-Hant") != std::string::npos) return "zh-Hant";
  if (language.find("vi") != std::string::npos) return "vi";
  return "en";
}

void VNQMImagePickerConfig::setPreferredLanguage(std::optional<std::string> language) {
  preferredLanguage_ = language;
  std::string choice = language.value_or("");
  if (choice.empty()) {
    const auto languages = Device::current().profile().preferredLanguages;
    choice = languages.empty() ? std::string() : languages.front();
  }
  // Cleared first, so a missing bundle or folder leaves null instead of the previous language.
  languageBundle_ = nullptr;
  if (auto picker = vnqm_imagePickerBundle())
    if (auto path = picker->pathForResource(languageFolderFor(choice), "lproj")) languageBundle_ = NSBundle::bundleWithPath(*path);
}
