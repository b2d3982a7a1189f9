#pragma once
// What the image loader tells whoever asked for a picture. Called on a global queue.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class H5CoreImageLoaderDelegate {
 public:
  virtual ~H5CoreImageLoaderDelegate() = default;
  // The downloaded bytes, where they were saved (empty when not saved) and their format
  // (ImageInfo::imageFormatOf).
  virtual void imageLoaded(const std::vector<uint8_t>& data, const std::string& imagePath, int64_t type,
                           const nlohmann::json& userInfo) = 0;
  virtual void imageloadError(const std::string& error, const nlohmann::json& userInfo) = 0;
};
