#pragma once
// Where the media editors' images and texts come from: the resource bundle
// "VNMediaEditingController.bundle" beside the editor's code (its folders "stickers",
// "AudioTrack" and "brush", and its language folders) and the runtime's localisation. Any thread; the bundle is found
// once and kept for the life of the process.
#include <memory>
#include <optional>
#include <string>

class NSBundle;
class UIImage;

// The resource bundle; null when it is missing.
std::shared_ptr<NSBundle> HX_mediaEditingBundle();

// The image `name` in `directory` (empty: the bundle's top) of the resource bundle: the
// "@2x" file, then the plain one ("png" when the name has no extension), then the app's
// own image of that name. Null when none exists.
std::shared_ptr<UIImage> HXME_imageNamed(const std::string& name, const std::string& directory = {});
std::shared_ptr<UIImage> HXME_stickersImageNamed(const std::string& name);
std::shared_ptr<UIImage> HXME_audioTrackImageNamed(const std::string& name);
std::shared_ptr<UIImage> HXME_brushImageNamed(const std::string& name);
// The same lookup in a given bundle (null: the app's image only).
std::shared_ptr<UIImage> HXME_imageNamedInBundle(const std::shared_ptr<NSBundle>& bundle, const std::string& name,
                                                 const std::string& directory);
// The sticker folder.
std::optional<std::string> HXME_stickersPath();

// The runtime's user-facing text for the key; for a key the runtime does not know, the
// bundle's text in the phone's language (its "<language>.lproj/strings.json"), else its
// English one, else the key. `value` is not passed on.
std::string HXME_localizedStringForKey(const std::string& key, const std::optional<std::string>& value = std::nullopt);
