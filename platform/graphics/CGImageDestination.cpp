#include "platform/graphics/CGImageDestination.h"

#include "platform/foundation/FileUtil.h"

std::shared_ptr<CGImageDestination> CGImageDestinationCreateWithURL(const std::string& path, const std::string& type,
                                                                    size_t count) {
  if (path.empty() || count == 0 || (type != kUTTypePNG && type != kUTTypeJPEG)) return nullptr;
  const std::string plain = path.rfind("file://", 0) == 0 ? path.substr(7) : path;
  return std::make_shared<CGImageDestination>(CGImageDestination{plain, type, nullptr, {}});
}

void CGImageDestinationAddImage(CGImageDestination& destination, std::shared_ptr<const CGImage> image,
                                const std::optional<CGImageDestinationProperties>& properties) {
  if (destination.image || !image) return;
  destination.image = std::move(image);
  destination.properties = properties.value_or(CGImageDestinationProperties{});
}

bool CGImageDestinationFinalize(CGImageDestination& destination) {
  if (!destination.image) return false;
  const auto bytes = destination.type == kUTTypePNG
                         ? destination.image->pngData()
                         : destination.image->jpegData(
                               destination.properties.lossyCompressionQuality.value_or(kCGImageDestinationDefaultJPEGQuality));
  return !bytes.empty() && writeFileAtomically(destination.path, bytes.data(), bytes.size());
}
