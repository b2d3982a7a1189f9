/*
 * Looks up the editors' images and texts in one shared resource bundle, with the app's own
 * resources as the other source. Images try the bundle first and the app last, while texts go the
 * other way round. A missing bundle is tolerated throughout: images then come from the app alone,
 * and an unknown key is returned as it is.
 */
#include "editor/photo/common/NSBundleHXMediaEditing.h"

#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<NSBundle> HX_mediaEditingBundle() {
  // Initialised once even when threads race here. A null result is kept too, so a missing bundle
  // is not searched for again.
  static const std::shared_ptr<NSBundle> bundle = [] {
    auto code = NSBundle::bundleForClass("HXBaseEditingController");
    auto path = code ? code->pathForResource("VNMediaEditingController", "bundle") : std::nullopt;
    return path ? NSBundle::bundleWithPath(*path) : nullptr;
  }();
  return bundle;
}

std::shared_ptr<UIImage> HXME_imageNamedInBundle(const std::shared_ptr<NSBundle>& bundle, const std::string& name,
                                                 const std::string& directory) {
  const auto slash = name.rfind('/');
  const auto dot = name.rfind('.');
  // The dot must belong to the last path part and not open it after a slash: "a/star.jpg" splits
  // into base and type, while "v1.2/star" has no type and gets "png".
  const bool typed = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string base = typed ? name.substr(0, dot) : name;
  const std::string type = typed ? name.substr(dot + 1) : (name.empty() ? "" : "png");
  // A file that is found but gives no image does not end the search; the next candidate is tried.
  if (bundle && !name.empty())
    for (const auto& file : {base + "@2x", base})
      if (auto path = bundle->pathForResource(file, type, directory))
        if (auto image = UIImage::imageWithContentsOfFile(*path)) return image;
  return UIImage::imageNamed(name);
}

std::shared_ptr<UIImage> HXME_imageNamed(const std::string& name, const std::string& directory) {
  return HXME_imageNamedInBundle(HX_mediaEditingBundle(), name, directory);
}

std::shared_ptr<UIImage> HXME_stickersImageNamed(const std::string& name) { return HXME_imageNamed(name, "stickers"); }
std::shared_ptr<UIImage> HXME_audioTrackImageNamed(const std::string& name) { return HXME_imageNamed(name, "AudioTrack"); }
std::shared_ptr<UIImage> HXME_brushImageNamed(const std::string& name) { return HXME_imageNamed(name, "brush"); }

std::optional<std::string> HXME_stickersPath() {
  auto bundle = HX_mediaEditingBundle();
  return bundle ? bundle->pathForResource("stickers", "") : std::nullopt;
}

std::string HXME_localizedStringForKey(const std::string& key, const std::optional<std::string>&) {
  // The app's own table first; a key it does not know comes back as itself, and the bundle's
  // table in the phone's language (else English) has the editor's texts.
  auto text = VNLocalizable::userLocalizedStringForKey(key);
  // An app text identical to its key counts as unknown and goes on to the bundle.
  if (text != key) return text;
  if (auto bundle = HX_mediaEditingBundle()) {
    const auto chosen = NSBundle::preferredLocalization(bundle->localizations(), {VNLocalizable::currentLocalization()});
    // English is tried again after the chosen language, which covers a key that language's table
    // lacks.
    for (const auto& localization : {chosen.value_or("en"), std::string("en")})
      if (auto found = bundle->localizedStringForKey(key, localization)) return *found;
  }
  return key;
}
