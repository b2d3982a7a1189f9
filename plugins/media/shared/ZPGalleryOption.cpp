/*
 * Builds the gallery's options: the constructor sets defaults, the base's parse fills the save
 * path and anchor, and the gallery's keys are laid over them. The order matters in one place,
 * because the save path can be reduced to a folder only after both it and the multiple flag have
 * been read. Keys that are absent mostly leave the default standing.
 */
#include "plugins/media/shared/ZPGalleryOption.h"

#include <algorithm>
#include <cctype>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "plugins/media/shared/ZPOptionValues.h"

using nlohmann::json;
using Helper = ZPPluginParamHelper;

namespace {
// Lowers only the first argument, so the second must already be in lower case to match.
bool equalsIgnoringCase(std::string a, const std::string& b) {
  std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return std::tolower(c); });
  return a == b;
}
}  // namespace

ZPGalleryOption::ZPGalleryOption() {
  quality = 80;
  resize = true;
  compressMode = 2;
}

std::shared_ptr<ZPGalleryOption> ZPGalleryOption::optionWithJSON(const json& options, CGRect withStaffRect) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->parse(options, withStaffRect);
  return option;
}

void ZPGalleryOption::parse(const json& options, CGRect withStaffRect) {
  // Returns before the base's parse, so savePath stays unset and maximum stays 0 in this case.
  if (!options.is_object()) return;
  ZPBaseOption::parse(options, withStaffRect);
  permissionAlert = zpoption::boolValue(Helper::member(options, "permissionAlert")).value_or(false);
  if (auto text = Helper::stringValueOrNone(Helper::member(options, "confirmText"))) confirmText = *text;
  if (const json& cropOptions = Helper::member(options, "crop"); cropOptions.is_object()) parseCrop(cropOptions);
  if (auto value = zpoption::boolValue(Helper::member(options, "editable"))) editable = *value;
  if (auto value = zpoption::boolValue(Helper::member(options, "videoCompress"))) videoCompress = *value;
  if (auto value = zpoption::boolValue(Helper::member(options, g_qlr_string_animation))) animation = *value;
  // Only a number turns it on: the text "true" does not.
  const json& several = Helper::member(options, "multiple");
  multiple = Helper::isNumber(several) && Helper::getBoolValue(several, false);
  parseSizeType(Helper::member(options, "sizeType"));
  // Several picked items cannot share one file name, so a file path is cut back to its folder.
  if (multiple && savePath && JLPathUtil::isFile(*savePath)) {
    // The file's folder; a bare name's folder is the one relative paths start from, not "/".
    const auto slash = savePath->rfind('/');
    // "_doc/a/b.jpg" becomes "_doc/a/", and "b.jpg" becomes "./".
    savePath = slash == std::string::npos ? "./" : savePath->substr(0, slash) + "/";
  }
  maximum = 9;
  if (const json& most = Helper::member(options, "maximum"); Helper::isNumber(most)) maximum = Helper::getIntValue(most, 9);
  if (const json& items = Helper::member(options, "selected"); items.is_array()) {
    // Created even for an empty array, so an empty selection can be told from a missing key. Items
    // that are not strings are skipped.
    selected.emplace();
    for (const auto& item : items)
      if (item.is_string()) selected->push_back(item.get<std::string>());
  }
  if (const json& filter = Helper::member(options, g_qlr_string_filter); filter.is_string()) {
    // An unknown or missing filter matches neither name and keeps the initial 1, images only.
    if (equalsIgnoringCase(filter.get<std::string>(), g_qlr_string_none)) filters = 0;
    else if (equalsIgnoringCase(filter.get<std::string>(), g_qlr_string_video)) filters = 2;
  }
}
