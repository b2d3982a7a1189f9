#pragma once
// The gallery's option record: a new one resizes and asks no crop size. Plain record.
#include "plugins/media/shared/ZPBaseOption.h"

struct ZPGalleryOption : ZPBaseOption {
  ZPGalleryOption();
};
