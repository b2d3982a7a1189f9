#pragma once
// The options a page hands the camera, the gallery and the photo editor's crop mode, read
// into typed fields with their defaults: the fields the three share (ZPGalleryOption and
// ZPCameraOption add their own). This record and its two subclasses are the one place for
// the option keys, defaults and conversions. Made for each call on the main thread and only
// read after that, so any thread may read one; shared by std::shared_ptr.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGGeometry.h"

struct ZPBaseOption {
  ZPBaseOption() = default;
  virtual ~ZPBaseOption() = default;

  std::optional<std::string> savePath;    // page path of the output file or folder
  CGRect rect = CGRectZero;               // anchor of a popover on tablets
  bool rectValid = false;                 // `rect` holds a usable anchor
  std::optional<std::string> callbackId;  // the page's callback id of the current call
  bool animation = true;                  // present and dismiss the picker animated
  int32_t cropWidth = 0;                  // fixed-size crop, pixels
  int32_t cropHeight = 0;
  int32_t quality = 0;                    // JPEG quality of a cropped result, percent
  bool resize = false;                    // scale a cropped result to exactly the crop size
  bool saveToAlbum = false;               // also save a cropped result to the photo library
  std::optional<nlohmann::json> crop;     // the page's raw "crop" object
  bool videoCompress = false;             // compress a video before handing it to the page
  int64_t compressMode = 0;               // image sizes the page takes: 0 compressed, 1 original, 2 either

  // parse:withStaffRect: the save path and the anchor rectangle; the staff rectangle's width
  // and height are the reference lengths of relative coordinates.
  virtual void parse(const nlohmann::json& options, CGRect withStaffRect);

  // Both crop sizes above 0 (what the picker preview and the photo editor test).
  bool hasCropSize() const { return cropWidth > 0 && cropHeight > 0; }
  // Fixed-size crop mode: a "crop" object with both sizes above 0.
  bool isCropMode() const { return crop.has_value() && hasCropSize(); }

 protected:
  // The keys of the "crop" object, the same for gallery and camera; keeps the object.
  void parseCrop(const nlohmann::json& cropOptions);
  // "sizeType": ["original"] takes originals only (1), ["compressed"] compressed only (0);
  // both or neither leave `compressMode` as it is.
  void parseSizeType(const nlohmann::json& sizeType);
};
