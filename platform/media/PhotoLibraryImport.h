#pragma once
// Brings files into the simulated phone's photo library: measures a media file from its
// headers alone (kind, slow-motion subtype, upright pixel size, duration, type identifier)
// and places it, or bytes, in the library's folder. Shared by the change requests and the
// host's library line. Any thread.
#include <optional>
#include <string>
#include <vector>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/NSError.h"

class PhotoLibraryImport {
 public:
  // Fills the record's facts from the file; an error for a file that is no picture, video
  // or sound.
  static std::optional<NSError> measure(const std::string& path, PhotoLibraryRecord& record);
  // The file's new place in the library folder, under `name` (the file's own when empty):
  // moved, or linked or copied; an error when it cannot be.
  static Result<std::string> placeFile(const std::string& path, const std::string& name, bool move);
  static Result<std::string> placeData(const std::vector<uint8_t>& data, const std::string& name);
  // A name of the library's for data without one: "IMG_0001.JPG", the extension by content.
  static std::string nameForData(const std::vector<uint8_t>& data, bool video);
  // A record of the file at `path` placed in the library (not yet added), named `name`.
  static Result<PhotoLibraryRecord> recordForFile(const std::string& path, const std::string& name, bool move);
};
