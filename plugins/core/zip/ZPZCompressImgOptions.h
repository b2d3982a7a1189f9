#pragma once
// The parsed options of a picture compression: source and output files, format, quality,
// rotation, and the size and clip as the page gave them, worked out once the picture's size
// is known. A plain record owned by the one compression that parses it; any thread.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

class QLRCoreApp;

class ZPZCompressImgOptions : public NSObject {
 public:
  std::string inputPath;
  std::string outputPath;
  bool isOverwrite = false;
  int64_t outputFormat = 0;  // 1 PNG, 0 JPEG
  double outputQuality = 0.5;
  int64_t transform = 0;  // 0, 90, 180 or 270 degrees
  nlohmann::json width, height, clip;  // as given
  CGSize outputSize;
  CGRect clipRect;
  bool isClipValid = false;
  // The output's name was made here and its empty file made to hold the name, so parallel
  // compressions never pick the same one; a failed compression removes it.
  bool isReservedOutput = false;

  // `withBaseUrl` is the calling page's folder, against which relative sources resolve.
  static std::shared_ptr<ZPZCompressImgOptions> parse(const nlohmann::json& options, const QLRCoreApp& withContext,
                                                      const std::string& withBaseUrl);
  void parseOptions(const nlohmann::json& options, const QLRCoreApp& withContext, const std::string& withBaseUrl);
  // "format", else the input's extension: 1 PNG, 0 JPEG.
  int64_t parseFormat(const nlohmann::json& options) const;
  // The scale size for a picture of `size`.
  void parseScaleSize(CGSize size);
  // The clip on a (rotated) picture of `size`.
  void parseClipSize(CGSize size);
  // The size rule: each of width and height counts when it reads (0 or less reads as the
  // reference length) and, with `overflow`, stays within `overflowSize`; one counting gives
  // the other by the reference's aspect ratio; none gives `defalutSize`.
  static CGSize parseWidth(const nlohmann::json& width, const nlohmann::json& height, CGSize size, CGSize defalutSize,
                           CGSize overflowSize, bool overflow);

  // Makes `path` as an empty file, or, when taken, the first free "name(1).ext",
  // "name(2).ext"...; answers the path made, or empty when the folder cannot be written.
  static std::string reserveFileName(const std::string& path);
  // A "quality" or "rotate" value as the platform's integerValue reads numbers and texts.
  static std::optional<int64_t> integerValue(const nlohmann::json& value);
};
