/*
 * Turns a page's JSON options for compressing an image into paths, format, rotation and quality,
 * and later into pixel sizes. parse settles what can be known without the image; width, height and
 * clip are stored as given, because they are read against the image's size, which the caller
 * passes to parseScaleSize and parseClipSize afterwards. An output name chosen here is claimed by
 * creating an empty file, so parsing can leave a file on disk, and isReservedOutput records that.
 * Without an input path, parsing stops before any of this.
 */
#include "plugins/core/zip/ZPZCompressImgOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/base/JLParse.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/NSStringCase.h"

namespace {
constexpr const char* kPrefix = "compressImg_";
// The core's keys for a clip's origin.
constexpr const char* kLeft = "left";
constexpr const char* kTop = "top";

// 1 stands for PNG and 0 for JPEG wherever a format is stored. An unknown name gives none, not 0,
// so that the caller can try its next source.
std::optional<int64_t> formatOfName(const std::string& name) {
  const std::string n = lowercaseString(name);
  if (n == "png") return 1;
  if (n == "jpg" || n == "jpeg") return 0;
  return std::nullopt;
}

const nlohmann::json& member(const nlohmann::json& dict, const char* key) { return ZPPluginParamHelper::member(dict, key); }

// A length of the size rule: read against `reference`, 0 or less meaning the reference.
std::optional<double> lengthOf(const nlohmann::json& value, double reference) {
  auto length = JL_Parse_GetMeasurement(value, reference);
  // None and 0 differ: a length that cannot be read is later derived from the other side, while 0
  // takes the full reference, so a width of 0 on an image 800 wide means 800.
  if (!length) return std::nullopt;
  return *length <= 0 ? reference : *length;
}
}  // namespace

// Claims a free name by creating it empty. O_EXCL makes the check and the creation one step, so
// two requests cannot be given the same name. If a.jpg is taken, a(1).jpg is tried, then a(2).jpg.
// The result is empty when creation fails for another reason or the tries run out.
std::string ZPZCompressImgOptions::reserveFileName(const std::string& path) {
  if (path.empty()) return path;
  const std::filesystem::path p(path);
  const std::string stem = (p.parent_path() / p.stem()).string(), extension = p.extension().string();
  std::string candidate = path;
  for (int i = 1; i < 10000; ++i) {
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Only a taken name is worth another try; a missing folder would fail the same way for every
    // number.
    if (errno != EEXIST) return {};
    candidate = stem + "(" + std::to_string(i) + ")" + extension;
  }
  return {};
}

// Gives none only for values that are neither numbers nor strings. As text, "12px" reads as 12,
// "-5" as -5 and "abc" as 0.
std::optional<int64_t> ZPZCompressImgOptions::integerValue(const nlohmann::json& value) {
  if (ZPPluginParamHelper::isNumber(value)) return ZPPluginParamHelper::getIntValue(value, 0);
  if (!value.is_string()) return std::nullopt;
  // Leading blanks, a sign and digits; anything else ends it, and no digits read as 0.
  const std::string& text = value.get_ref<const std::string&>();
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t number = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Tested before multiplying, because signed overflow is undefined: number * 10 + 9 must still
    // fit. Longer runs of digits end at the limit for their sign.
    if (number > (INT64_MAX - 9) / 10) return negative ? INT64_MIN : INT64_MAX;
    number = number * 10 + (text[i] - '0');
  }
  return negative ? -number : number;
}

std::shared_ptr<ZPZCompressImgOptions> ZPZCompressImgOptions::parse(const nlohmann::json& options,
                                                                    const QLRCoreApp& withContext,
                                                                    const std::string& withBaseUrl) {
  auto parsed = std::make_shared<ZPZCompressImgOptions>();
  parsed->parseOptions(options, withContext, withBaseUrl);
  return parsed;
}

void ZPZCompressImgOptions::parseOptions(const nlohmann::json& options, const QLRCoreApp& withContext,
                                         const std::string& withBaseUrl) {
  const std::string src = ZPPluginParamHelper::getStringValueInDict(options, "src", "");
  if (!src.empty()) {
    if (src[0] == '/') inputPath = src;
    else inputPath = JLPathUtil::h5Path2SysPath(src, withBaseUrl, withContext).value_or("");
  }
  isOverwrite = ZPPluginParamHelper::isNumber(member(options, "overwrite")) &&
                ZPPluginParamHelper::getBoolValue(member(options, "overwrite"), false);
  // Leaves before any output name is claimed, so a request without an input makes no empty file.
  if (inputPath.empty()) return;

  // Needs inputPath, whose extension may decide the format, and must come before the suffix of
  // generated names.
  outputFormat = parseFormat(options);
  const std::string suffix = outputFormat == 1 ? g_qlr_string_png : g_qlr_string_jpg;
  const std::string dst = ZPPluginParamHelper::getStringValueInDict(options, "dst", "");
  if (!dst.empty()) {
    const std::string mapped = JLPathUtil::absolutePath(dst, withContext).value_or("");
    std::error_code ec;
    // A trailing slash means a folder even if none exists yet. With the error code, a path that
    // cannot be examined counts as no folder instead of throwing.
    const bool namesFolder = dst.back() == '/' || std::filesystem::is_directory(mapped, ec);
    // A named file is used as named, so an existing one is refused rather than renamed;
    // nothing is made in a place pages may not write.
    if (!namesFolder || !JLPathUtil::allowsWritePath(mapped, withContext)) {
      outputPath = mapped;
    } else {
      outputPath = reserveFileName(JLPathUtil::absolutePath(dst, kPrefix, suffix, isOverwrite, withContext));
      isReservedOutput = !outputPath.empty();
    }
  } else {
    outputPath = reserveFileName(
        JLPathUtil::uniqueFileNameWithPrefix(kPrefix, suffix, withContext.appInfo().documentPath, true));
    isReservedOutput = !outputPath.empty();
  }

  // Only these quarter turns are taken, as numbers or as text; 45 or 360 gives no rotation.
  if (auto rotate = integerValue(member(options, "rotate")); rotate && (*rotate == 90 || *rotate == 180 || *rotate == 270))
    transform = *rotate;
  else
    transform = 0;

  if (auto quality = integerValue(member(options, "quality"))) {
    // Percent to a fraction: 80 gives 0.8, 250 is held at 1 and -5 becomes 0.001, while 0 stays 0.
    // Text without digits reads as 0 too, so the default of 0.5 is left for values that are
    // neither number nor string.
    outputQuality = static_cast<double>(*quality) / 100.0;
    if (outputQuality < 0) outputQuality = 0.001;
    if (outputQuality > 1) outputQuality = 1;
  } else {
    outputQuality = 0.5;
  }

  width = member(options, g_qlr_string_width);
  height = member(options, g_qlr_string_height);
  clip = member(options, "clip");
}

// A known format name wins, then the input's extension, then JPEG. An unknown name is no error:
// "webp" with photo.PNG gives PNG.
int64_t ZPZCompressImgOptions::parseFormat(const nlohmann::json& options) const {
  const auto& format = member(options, "format");
  if (format.is_string())
    if (auto known = formatOfName(format.get<std::string>())) return *known;
  std::string extension = std::filesystem::path(inputPath).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  return formatOfName(extension).value_or(0);
}

// A missing side follows from the other by the proportions of size: 400 wide on 800x600 gives 300
// high. With overflow set, a given side larger than overflowSize counts as missing; a derived side
// is not checked, so the caller must limit it. Zero dimensions give 0 instead of a division by
// zero.
CGSize ZPZCompressImgOptions::parseWidth(const nlohmann::json& width, const nlohmann::json& height, CGSize size,
                                         CGSize defalutSize, CGSize overflowSize, bool overflow) {
  auto w = lengthOf(width, size.width);
  auto h = lengthOf(height, size.height);
  if (w && overflow && *w > overflowSize.width) w.reset();
  if (h && overflow && *h > overflowSize.height) h.reset();
  if (w && h) return CGSizeMake(*w, *h);
  if (w) return CGSizeMake(*w, size.width > 0 ? *w * size.height / size.width : 0);
  if (h) return CGSizeMake(size.height > 0 ? *h * size.width / size.height : 0, *h);
  return defalutSize;
}

// Overflow is off, so a size larger than the image is accepted; with neither side given, the image
// keeps its size.
void ZPZCompressImgOptions::parseScaleSize(CGSize size) { outputSize = parseWidth(width, height, size, size, size, false); }

void ZPZCompressImgOptions::parseClipSize(CGSize size) {
  if (!clip.is_object()) {
    clipRect = CGRectMake(0, 0, size.width, size.height);
    isClipValid = true;
    return;
  }
  const double left = JL_Parse_GetMeasurement(member(clip, kLeft), size.width).value_or(0);
  const double top = JL_Parse_GetMeasurement(member(clip, kTop), size.height).value_or(0);
  // Written as a negation so that NaN, which fails every comparison, is refused as well. The
  // strict upper bounds keep the room below larger than zero.
  if (!(left >= 0 && left < size.width && top >= 0 && top < size.height)) {
    isClipValid = false;
    return;
  }
  const CGSize room = CGSizeMake(size.width - left, size.height - top);
  // Lengths are read against the whole image but limited to the room right of and below the
  // origin. On 800x600 with left 600, a height of 300 alone derives a width of 400, which is cut
  // to the 200 left. With neither side usable, the clip takes all the room.
  CGSize clipSize = parseWidth(member(clip, g_qlr_string_width), member(clip, g_qlr_string_height), size, room, room, true);
  // A size that follows from the aspect ratio can still run past an edge: cut it back.
  clipSize.width = std::min(clipSize.width, room.width);
  clipSize.height = std::min(clipSize.height, room.height);
  clipRect = CGRectMake(left, top, clipSize.width, clipSize.height);
  isClipValid = true;
}
