/*
 * Three steps meant to run in order: fit, encode, write. A failure carries through them, since a
 * null picture encodes to empty data and empty data is refused by the write, so the last result is
 * enough to check.
 */
#include "plugins/media/shared/ZPCropOutput.h"

#include <filesystem>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/foundation/FileUtil.h"
#include "platform/ui/UIImage.h"
#include "plugins/media/shared/UIImageHXScaleToFit.h"
#include "plugins/media/shared/ZPBaseOption.h"

std::shared_ptr<UIImage> ZPCropOutput::fittedImage(const std::shared_ptr<UIImage>& image, const ZPBaseOption& option) {
  if (!option.resize) return image;
  return HXME_scaleToFitSize(image, CGSizeMake(option.cropWidth, option.cropHeight));
}

std::vector<uint8_t> ZPCropOutput::encodedData(const std::shared_ptr<UIImage>& image, bool jpeg, int32_t quality) {
  if (!image) return {};
  // Divides by 100.0 because integer division would turn 80 into 0 instead of 0.8.
  return jpeg ? UIImageJPEGRepresentation(*image, quality / 100.0) : UIImagePNGRepresentation(*image);
}

bool ZPCropOutput::writeToFreshFile(const std::string& path, const std::vector<uint8_t>& data,
                                    const JLPathContext& context) {
  // The path is checked before anything touches the disk, so a refused path creates no folders.
  if (path.empty() || data.empty() || !JLPathUtil::allowsWritePath(path, context)) return false;
  std::error_code ec;
  // symlink_status does not follow links, so even a link to a missing target counts as an existing
  // file.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
  // The error is not read here; the result of the write below decides the answer.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return writeFileAtomically(path, data.data(), data.size());
}
