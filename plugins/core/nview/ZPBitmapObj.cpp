#include "plugins/core/nview/ZPBitmapObj.h"

#include <cmath>
#include <filesystem>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/graphics/CGImageCropping.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace fs = std::filesystem;

namespace {
bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The file at `path`, or the main screen's scaled file beside it; empty when neither exists.
// The scaled file counts only when it really lies in the same folder: the caller checked
// that `path` may be read, and a link there must not lead elsewhere.
std::optional<std::string> findFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (fileExists(path)) return path;
  const std::string retina = JLPathUtil::getRetainPath(path, int(UIScreen::mainScreen().scale()));
  if (!fileExists(retina)) return std::nullopt;
  const auto realFolder = JLPathUtil::resolvingSymlinksInPath(fs::path(path).parent_path().string());
  const auto realRetina = JLPathUtil::resolvingSymlinksInPath(retina);
  if (!realFolder || !realRetina || fs::path(*realRetina).parent_path().string() != *realFolder) return std::nullopt;
  return retina;
}

// The scale a "@2x"/"@3x" file name gives its picture, as the platform reads it.
double scaleOfPath(const std::string& path) {
  static const std::regex scaled(R"(@([23])x\.[A-Za-z0-9]+$)");
  std::smatch m;
  return std::regex_search(path, m, scaled) ? std::stod(m[1]) : 1;
}

// Whole numbers as integers, so {"w": 100} reads as the page wrote it.
nlohmann::json number(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15) return int64_t(v);
  return v;
}

std::string withoutWhitespace(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out.push_back(c);
  return out;
}
}  // namespace

std::shared_ptr<ZPBitmapObj> ZPBitmapObj::initWithPath(const std::optional<std::string>& path) {
  auto bitmap = std::make_shared<ZPBitmapObj>();
  if (path) bitmap->autoLoadResPath_ = findFile(*path);
  return bitmap;
}

std::shared_ptr<UIImage> ZPBitmapObj::imgObj() {
  std::optional<std::string> path;
  {
    std::lock_guard lock(mutex_);
    if (imgObj_ || !autoLoadResPath_) return imgObj_;
    path = autoLoadResPath_;
  }
  auto loaded = UIImage::imageWithContentsOfFile(*path);
  std::lock_guard lock(mutex_);
  // Another thread may have set a picture or a new file meanwhile: theirs wins.
  if (!imgObj_ && loaded && autoLoadResPath_ == path) {
    imgObj_ = loaded;
    imgObjNeedBackup_ = false;
  }
  return imgObj_;
}

void ZPBitmapObj::setImgObj(std::shared_ptr<UIImage> image) {
  std::lock_guard lock(mutex_);
  if (image == imgObj_) return;
  imgObj_ = std::move(image);
  imgObjNeedBackup_ = true;
}

bool ZPBitmapObj::imgObjNeedBackup() const {
  std::lock_guard lock(mutex_);
  return imgObjNeedBackup_;
}

bool ZPBitmapObj::hasImageInMemory() const {
  std::lock_guard lock(mutex_);
  return imgObj_ != nullptr;
}

std::optional<std::string> ZPBitmapObj::autoLoadResPath() const {
  std::lock_guard lock(mutex_);
  return autoLoadResPath_;
}

void ZPBitmapObj::setAutoLoadResPath(std::optional<std::string> v) {
  std::lock_guard lock(mutex_);
  autoLoadResPath_ = std::move(v);
}

std::string ZPBitmapObj::imageType() const {
  std::lock_guard lock(mutex_);
  return imageType_;
}

void ZPBitmapObj::setImageType(std::string v) {
  std::lock_guard lock(mutex_);
  imageType_ = std::move(v);
}

void ZPBitmapObj::load(const std::string& path, std::function<void(int64_t)> result) {
  auto self = selfAs<ZPBitmapObj>();
  QLRCore::runInBackgroud([self, path, result = std::move(result)] {
    auto found = findFile(path);
    // A folder, a fifo, a device or a file we may not read is no file to load.
    auto data = found ? readFileContents(*found) : Result<std::vector<uint8_t>>(NSError{});
    int64_t code = 0;
    std::shared_ptr<UIImage> image;
    std::string type;
    if (!data) {
      code = kFileMissing;
      found.reset();
    } else {
      type = contentTypeForImageData(data.value());
      image = UIImage::imageWithData(data.value(), scaleOfPath(*found));
      if (!image) code = kUnsupportedImageData;
    }
    QLRCore::runInMainThread([self, found, image, type, code, result] {
      if (image) {
        std::lock_guard lock(self->mutex_);
        self->autoLoadResPath_ = found;
        self->imgObj_ = image;
        self->imgObjNeedBackup_ = false;
        self->imageType_ = type;
      }
      if (result) result(code);
    });
  });
}

int64_t ZPBitmapObj::loadBase64Data(const std::string& text) {
  std::string base64 = text;
  if (text.rfind("data:", 0) == 0) {
    const std::string marker = ";base64,";
    auto at = text.find(marker);
    if (at == std::string::npos) return kNotDataUrl;
    base64 = text.substr(at + marker.size());
  }
  auto data = NSStringEncoding::dataFromBase64String(withoutWhitespace(base64));
  if (!data || data->empty()) return kNotDataUrl;
  auto image = UIImage::imageWithData(*data);
  if (!image) return kUnsupportedImageData;
  setImgObj(image);
  return 0;
}

int64_t ZPBitmapObj::saveToFile(const std::string& path, bool isOverwrite, int64_t format, double quality,
                                nlohmann::json& metaData) {
  return saveToFile(path, isOverwrite, format, quality, false, CGRectZero, metaData);
}

int64_t ZPBitmapObj::saveToFile(const std::string& path, bool isOverwrite, int64_t format, double quality,
                                bool hasClip, CGRect clipRect, nlohmann::json& metaData) {
  auto image = imgObj();
  if (!image || !image->CGImage()) return kNoImageData;
  // A scaled picture goes to its scaled file; that is the file that must not be replaced.
  const double scale = image->scale();
  const std::string target = scale > 1 ? JLPathUtil::getRetainPath(path, int(scale)) : path;
  std::error_code ec;
  if (fs::exists(target, ec) && !isOverwrite) return kFileExists;
  const fs::path folder = fs::path(target).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);

  auto output = image;
  const CGSize size = image->size();
  if (hasClip && clipRect != CGRectMake(0, 0, size.width, size.height)) {
    auto upright = image->uprightCGImage();
    const CGRect pixels = CGRectMake(clipRect.origin.x * scale, clipRect.origin.y * scale,
                                     clipRect.size.width * scale, clipRect.size.height * scale);
    auto cut = upright ? CGImageCreateWithImageInRect(*upright, pixels) : nullptr;
    if (!cut) return kConversionFailed;
    output = UIImage::imageWithCGImage(cut, scale);
  }
  std::vector<uint8_t> data;
  if (format == 0) data = UIImagePNGRepresentation(*output);
  else if (format == 1) data = UIImageJPEGRepresentation(*output, quality);
  if (data.empty()) return kConversionFailed;
  if (!writeFileAtomically(target, data.data(), data.size())) return kWriteFailed;

  {
    std::lock_guard lock(mutex_);
    // Only the whole picture stands for the bitmap; a clip saves a part and leaves the
    // bitmap's file and saved state as they were, so recycling cannot lose the picture.
    if (!hasClip && imgObj_ == image) {
      autoLoadResPath_ = target;
      imgObjNeedBackup_ = false;
    }
  }
  metaData = {{"path", "file://" + target},
              {"w", number(size.width)},
              {"h", number(size.height)},
              {"size", int64_t(data.size())}};
  return 0;
}

void ZPBitmapObj::recycle() {
  std::shared_ptr<UIImage> image;
  bool needsFile = false;
  {
    std::lock_guard lock(mutex_);
    if (!imgObj_) return;
    image = imgObj_;
    needsFile = imgObjNeedBackup_ || !autoLoadResPath_;
  }
  std::optional<std::string> written;
  if (needsFile) {
    auto png = UIImagePNGRepresentation(*image);
    if (png.empty()) return;
    // A fresh file: the one the bitmap came from may be the page's own, or read only.
    std::string path = JLPathUtil::uniquePathInPath(JLPathUtil::runtimeTmpPath()) + ".png";
    if (image->scale() > 1) path = JLPathUtil::getRetainPath(path, int(image->scale()));
    if (!writeFileAtomically(path, png.data(), png.size())) return;
    written = path;
  }
  std::lock_guard lock(mutex_);
  if (imgObj_ != image) return;  // a new picture came meanwhile: keep it
  if (written) autoLoadResPath_ = written;
  imgObj_ = nullptr;
  imgObjNeedBackup_ = false;
}

nlohmann::json ZPBitmapObj::toJSON() const {
  if (uuid_.empty()) return nullptr;
  return {{"__id__", uuid_}, {"id", createId_ ? nlohmann::json(*createId_) : nlohmann::json(nullptr)}};
}

std::optional<std::string> ZPBitmapObj::toBase64Data() {
  auto image = imgObj();
  if (!image) return std::nullopt;
  const bool png = imageType() == "png";
  auto data = png ? UIImagePNGRepresentation(*image) : UIImageJPEGRepresentation(*image, 0.5);
  if (data.empty()) return std::nullopt;
  return std::string("data:image/") + (png ? "png" : "jpeg") + ";base64," + NSStringEncoding::base64EncodedString(data);
}

std::string ZPBitmapObj::contentTypeForImageData(const std::vector<uint8_t>& data) {
  if (data.empty()) return {};
  switch (data[0]) {
    case 0x47: return "gif";
    case 0x49:
    case 0x4D: return "tiff";
    case 0x52:
      if (data.size() >= 12 && std::string(data.begin(), data.begin() + 4) == "RIFF" &&
          std::string(data.begin() + 8, data.begin() + 12) == "WEBP")
        return "webp";
      return {};
    case 0x89: return "png";
    case 0xFF: return "jpeg";
    default: return {};
  }
}
