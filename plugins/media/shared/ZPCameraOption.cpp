/*
 * Builds the camera's options by laying the page's values over the constructor's defaults, so
 * options that are no object give a usable record of plain defaults. It reads its keys itself and
 * takes only the crop and size-type steps from the base. The file name and the popover therefore
 * follow different rules here than in the base's parse.
 */
#include "plugins/media/shared/ZPCameraOption.h"

#include <algorithm>
#include <cfloat>
#include <map>

#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "plugins/media/shared/ZPOptionValues.h"

using nlohmann::json;
using Helper = ZPPluginParamHelper;

// These fields belong to the base, which starts them at other values, so they are assigned in the
// body. The quality of 80 holds even when no crop object is given.
ZPCameraOption::ZPCameraOption() {
  quality = 80;
  resize = true;
  videoCompress = true;
  compressMode = 1;
}

std::shared_ptr<ZPCameraOption> ZPCameraOption::optionWithJSON(const json& options) {
  auto option = std::make_shared<ZPCameraOption>();
  if (!options.is_object()) return option;
  static const std::map<std::string, int64_t> kResolutions = {
      {"640*480", 3}, {"1280*720", 4}, {"960*540", 5}, {"high", 0}, {"medium", 1}, {"low", 2}};
  // The values are the codes listed at the resolution field; the final 4 is the fallback, the same
  // as the field's own default.
  option->resolution = Helper::getEnumValue(Helper::member(options, "resolution"), kResolutions, 4);
  if (const json& cropOptions = Helper::member(options, "crop"); cropOptions.is_object()) option->parseCrop(cropOptions);
  if (auto value = zpoption::boolValue(Helper::member(options, "videoCompress"))) option->videoCompress = *value;
  option->parseSizeType(Helper::member(options, "sizeType"));
  // Anything but the PNG name, a missing format included, means JPEG.
  option->encodingType = Helper::member(options, "format") == g_qlr_string_png ? 0 : 1;
  // Without a name savePath stays unset; no default folder is filled in as the base's parse does.
  if (auto name = Helper::stringValueOrNone(Helper::member(options, g_qlr_string_filename))) option->savePath = *name;
  // The page's index 2 maps to the front camera's code 1; other values keep the rear camera.
  if (zpoption::integerValue(Helper::member(options, g_qlr_string_index)) == 2) option->cameraDevice = 1;
  const double longest = Helper::getFloatValueInDict(options, "videoMaximumDuration", 0);
  // Converting a double beyond float's range is undefined, so 1e300 is first brought down to
  // FLT_MAX.
  option->videoMaximumDuration = static_cast<float>(std::clamp<double>(longest, -FLT_MAX, FLT_MAX));
  if (const json& popover = Helper::member(options, g_qlr_string_popover); popover.is_object()) {
    // Starts valid and is cleared by the first coordinate that is not a number, text included.
    // With the height missing, rect is still filled, with height 0, but rectValid is false.
    option->rectValid = true;
    double coordinates[4] = {0, 0, 0, 0};
    const char* keys[] = {g_qlr_string_left, g_qlr_string_top, g_qlr_string_width, g_qlr_string_height};
    for (int i = 0; i < 4; ++i) {
      const json& value = Helper::member(popover, keys[i]);
      if (Helper::isNumber(value)) coordinates[i] = static_cast<double>(Helper::getIntValue(value, 0));
      else option->rectValid = false;
    }
    option->rect = CGRectMake(coordinates[0], coordinates[1], coordinates[2], coordinates[3]);
  }
  return option;
}
