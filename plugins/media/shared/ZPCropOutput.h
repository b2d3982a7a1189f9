#pragma once
// The file of a fixed-size crop, as the camera's and the gallery's crop callbacks write it:
// the cropped picture fitted to the crop size when the page asks to resize, encoded as JPEG
// at the page's quality or as PNG, and written atomically to a target where pages may write
// and no file is yet. Pure steps over immutable images and one file; any thread (the
// callbacks run on the editor's render queue).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JLPathContext;
class UIImage;
struct ZPBaseOption;

class ZPCropOutput {
 public:
  // Scaled to fit (cropWidth, cropHeight) when `resize`, else the picture itself.
  static std::shared_ptr<UIImage> fittedImage(const std::shared_ptr<UIImage>& image, const ZPBaseOption& option);
  // JPEG at quality / 100 (a quality outside 0..100 takes the nearest bound), or PNG; empty
  // without a picture or pixels.
  static std::vector<uint8_t> encodedData(const std::shared_ptr<UIImage>& image, bool jpeg, int32_t quality);
  // Writes `data` to `path` when the path is set, lies where pages may write, holds no file
  // yet, and the whole file could be written; false otherwise, with nothing left behind.
  static bool writeToFreshFile(const std::string& path, const std::vector<uint8_t>& data, const JLPathContext& context);
};
