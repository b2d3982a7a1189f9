/*
 * Loads the picker's images from its own bundle, and turns to the app's images when the bundle or
 * file is missing or the file does not load.
 */
#include "plugins/media/picker/UIImageVNQMBundle.h"

#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"

std::shared_ptr<UIImage> imageNamedFromMyBundle(const std::string& name) {
  const std::string retina = name + "@2x";
  if (auto bundle = vnqm_imagePickerBundle())
    if (auto path = bundle->pathForResource(retina, "png"))
      if (auto image = UIImage::imageWithContentsOfFile(*path)) return image;
  return UIImage::imageNamed(name);  // the "@2x" taken out again
}
