#pragma once
// The gallery's pick options (ZPBaseOption's fields and its own), with the gallery's
// defaults. A plain record: made per call on the main thread, then only read.
#include <memory>
#include <string>
#include <vector>

#include "plugins/media/shared/ZPBaseOption.h"

struct ZPGalleryOption : ZPBaseOption {
  ZPGalleryOption();

  int64_t filters = 1;                     // media shown: 0 images and videos, 1 images, 2 videos
  bool multiple = false;                   // more than one item may be picked
  int64_t maximum = 0;                     // most items that may be picked (9 once parsed)
  std::optional<std::string> onmaxedCBId;  // called when the user tries to pick more than `maximum`
  std::optional<std::vector<std::string>> selected;  // items shown as already selected
  bool permissionAlert = false;            // an alert leading to the settings when access is denied or limited
  std::optional<std::string> confirmText;  // the confirm button's title (the picker's "Done" when none)
  bool editable = true;                    // the preview offers the photo editor

  // optionWithJSON:withStaffRect: init, then parse.
  static std::shared_ptr<ZPGalleryOption> optionWithJSON(const nlohmann::json& options, CGRect withStaffRect);
  // The base's parse, then the gallery keys; nothing at all when the options are no object.
  void parse(const nlohmann::json& options, CGRect withStaffRect) override;
};
