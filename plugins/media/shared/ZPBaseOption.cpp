/*
 * Turns a page's loosely typed JSON into the shared option fields. parse reads the save path and
 * the anchor, while parseCrop and parseSizeType are building blocks that the subclasses call from
 * their own parsing. Values that are missing or of the wrong type mostly leave a default in place,
 * so the defaults a subclass sets in its constructor must be there before these run.
 */
#include "plugins/media/shared/ZPBaseOption.h"

#include <algorithm>
#include <cmath>

#include "platform/core/base/JLParse.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "plugins/media/shared/ZPOptionValues.h"

using nlohmann::json;
using Helper = ZPPluginParamHelper;

void ZPBaseOption::parse(const json& options, CGRect withStaffRect) {
  const json& filename = Helper::member(options, g_qlr_string_filename);
  // Set before the object check below, so this parse leaves a save path even when the options are
  // no object.
  savePath = filename.is_string() && !filename.get_ref<const std::string&>().empty() ? filename.get<std::string>()
                                                                                      : "_doc/gallery_temp/";
  if (!options.is_object()) return;
  struct Coordinate {
    const char* key;
    double staff;
  };
  // Pairs each key with the length its text values are measured against: left and width with the
  // staff width, top and height with the staff height. Plain numbers ignore it, and a missing key
  // stays 0.
  const Coordinate keys[] = {{g_qlr_string_left, withStaffRect.size.width},
                             {g_qlr_string_top, withStaffRect.size.height},
                             {g_qlr_string_width, withStaffRect.size.width},
                             {g_qlr_string_height, withStaffRect.size.height}};
  double coordinates[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const json& value = Helper::member(options, keys[i].key);
    if (Helper::isNumber(value)) {
      coordinates[i] = static_cast<double>(Helper::getIntValue(value, 0));
    } else if (value.is_string() && getMeasure(value.get<std::string>(), keys[i].staff, coordinates[i])) {
      rectValid = false;
    }
  }
  // Nothing before this parse marks the rectangle valid, so pages cannot move it this way.
  const CGRect parsed = CGRectMake(coordinates[0], coordinates[1], coordinates[2], coordinates[3]);
  if (rectValid && !CGRectIsNull(parsed)) rect = parsed;
}

void ZPBaseOption::parseCrop(const json& cropOptions) {
  // Keeping the object is what lets isCropMode tell a crop request from none; the two sizes must
  // still be above 0.
  crop = cropOptions;
  // A missing or unreadable size becomes 0, which makes hasCropSize false.
  cropWidth = zpoption::int32Value(zpoption::integerValue(Helper::member(cropOptions, g_qlr_string_width)).value_or(0));
  cropHeight = zpoption::int32Value(zpoption::integerValue(Helper::member(cropOptions, g_qlr_string_height)).value_or(0));
  // No clamp: 150 stays 150, and only an exact 0 (or nothing) means the default of 80.
  const double percent = zpoption::floatValue(Helper::member(cropOptions, "quality")).value_or(0);
  // The test for 0 comes before the truncation, so 0.5 becomes quality 0 and not 80, while 79.9
  // becomes 79. The clamp keeps the cast within int64_t's range.
  quality = percent == 0 ? 80 : zpoption::int32Value(static_cast<int64_t>(std::clamp(std::trunc(percent), -1e18, 1e18)));
  // An absent flag keeps the value already set, which is true for resize in both subclasses.
  if (auto value = zpoption::boolValue(Helper::member(cropOptions, "resize"))) resize = *value;
  if (auto value = zpoption::boolValue(Helper::member(cropOptions, "saveToAlbum"))) saveToAlbum = *value;
}

void ZPBaseOption::parseSizeType(const json& sizeType) {
  if (!sizeType.is_array()) return;
  bool original = false, compressed = false;
  for (const auto& item : sizeType) {
    // A JSON item that is not a string simply compares unequal, so mixed arrays need no type
    // check, and order and duplicates do not matter.
    original = original || item == "original";
    compressed = compressed || item == "compressed";
  }
  if (original && !compressed) compressMode = 1;
  if (compressed && !original) compressMode = 0;
}
