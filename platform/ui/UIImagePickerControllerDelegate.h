#pragma once
// What an image picker tells its delegate; every operation is optional (std::nullopt: not
// implemented here, and the picker dismisses itself). Called on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Done.h"

class UIImage;
class UIImagePickerController;

inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";

// The info dictionary of a pick, as a record.
struct UIImagePickerMediaInfo {
  std::string mediaType;                   // UIImagePickerControllerMediaType: kUTTypeImage or kUTTypeMovie
  std::shared_ptr<UIImage> originalImage;  // UIImagePickerControllerOriginalImage; null when the photo has no pixels
  std::optional<std::string> mediaURL;     // UIImagePickerControllerMediaURL: the movie's file URL
};

class UIImagePickerControllerDelegate {
 public:
  virtual ~UIImagePickerControllerDelegate() = default;
  virtual std::optional<Done> imagePickerController(UIImagePickerController&,
                                                    const UIImagePickerMediaInfo& /*didFinishPickingMediaWithInfo*/) {
    return std::nullopt;
  }
  virtual std::optional<Done> imagePickerControllerDidCancel(UIImagePickerController&) { return std::nullopt; }
};
