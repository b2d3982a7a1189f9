#include "plugins/media/shared/ZPGalleryOption.h"

ZPGalleryOption::ZPGalleryOption() {
  resize = true;
  cropWidth = 0;
  cropHeight = 0;
}
