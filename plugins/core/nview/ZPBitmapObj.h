#pragma once
// A named picture a page keeps in native memory: loaded from a file or Base64 data, or
// captured from a web view; saved as PNG or JPEG, exported as a data URL, and recycled to
// a file to free memory. Owned by the native views plugin's list. Any thread: the fields are
// guarded by one short lock, never held across file or codec work.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

class UIImage;

class ZPBitmapObj : public NSObject {
 public:
  // Codes of the bitmap operations.
  static constexpr int64_t kNotDataUrl = 9;
  static constexpr int64_t kUnsupportedImageData = 10;
  static constexpr int64_t kNoImageData = 11;
  static constexpr int64_t kConversionFailed = 12;
  static constexpr int64_t kBitmapNotFound = 13;
  static constexpr int64_t kBadArguments = -1;
  static constexpr int64_t kFileExists = 1;
  static constexpr int64_t kFileMissing = -4;
  static constexpr int64_t kWriteFailed = -5;
  static constexpr int64_t kNoWebview = -99;

  ZPBitmapObj() = default;
  // Records the file the picture loads from when needed (or its retina file); loads nothing.
  static std::shared_ptr<ZPBitmapObj> initWithPath(const std::optional<std::string>& path);

  // The picture; when empty and a file is recorded, loads it from there (it then counts as
  // saved). Null when there is no picture.
  std::shared_ptr<UIImage> imgObj();
  // A different picture counts as unsaved.
  void setImgObj(std::shared_ptr<UIImage> image);
  bool imgObjNeedBackup() const;
  // Whether a picture is in memory now (reading imgObj would load nothing).
  bool hasImageInMemory() const;

  // Set once when the plugin makes the bitmap (main thread), read anywhere after.
  const std::string& uuid() const { return uuid_; }
  void setUuid(std::string v) { uuid_ = std::move(v); }
  const std::optional<std::string>& createId() const { return createId_; }
  void setCreateId(std::optional<std::string> v) { createId_ = std::move(v); }

  std::optional<std::string> autoLoadResPath() const;
  void setAutoLoadResPath(std::optional<std::string> v);
  std::string imageType() const;
  // A picture that came from no file (a capture) takes "" and exports as JPEG.
  void setImageType(std::string v);

  // Loads the file in the background; `result` gets the code (0 on success) on the main thread.
  void load(const std::string& path, std::function<void(int64_t)> result);
  // A data URL or plain Base64 text; answers 0, 9 or 10.
  int64_t loadBase64Data(const std::string& text);

  // Writes the picture (format 0 PNG, 1 JPEG; quality 0..1), cut to `clipRect` (points) when
  // `hasClip`, to `path`, or to its "@2x"-style file for a scaled picture; an existing file
  // there is kept unless `isOverwrite`. Answers 0 and fills `metaData` with {"path", "w", "h",
  // "size"}, or a code. The whole picture saved links the bitmap to the file. Blocking.
  int64_t saveToFile(const std::string& path, bool isOverwrite, int64_t format, double quality, bool hasClip,
                     CGRect clipRect, nlohmann::json& metaData);
  int64_t saveToFile(const std::string& path, bool isOverwrite, int64_t format, double quality,
                     nlohmann::json& metaData);

  // Writes an unsaved picture to a new file in the runtime's temporary folder (never over the
  // file it came from) and drops it from memory; keeps it when the file cannot be written.
  void recycle();
  // {"__id__": uuid, "id": createId or null}; null without a uuid.
  nlohmann::json toJSON() const;
  // "data:image/png;base64,..." or "data:image/jpeg;base64,..."; empty when encoding fails.
  std::optional<std::string> toBase64Data();

  // "gif", "tiff", "webp", "png", "jpeg", or empty.
  static std::string contentTypeForImageData(const std::vector<uint8_t>& data);

 private:
  std::string uuid_;
  std::optional<std::string> createId_;

  mutable std::mutex mutex_;
  std::shared_ptr<UIImage> imgObj_;              // guarded by mutex_
  bool imgObjNeedBackup_ = false;                // guarded by mutex_
  std::optional<std::string> autoLoadResPath_;   // guarded by mutex_
  std::string imageType_;                        // guarded by mutex_
};
