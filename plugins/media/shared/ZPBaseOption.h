#pragma once
// The option record of a media page call, shared by the camera, the gallery and the photo
// editor, which only reads it. Plain record; the thread that made it, or read-only after.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

struct ZPBaseOption {
  virtual ~ZPBaseOption() = default;
  // The page's "crop" options as it passed them ("width", "height", "quality", "resize",
  // "saveToAlbum"), or none.
  std::optional<nlohmann::json> crop;
  // The requested crop size in pixels; 0 when absent. Fixed-size crop holds while both are above 0.
  int32_t cropWidth = 0;
  int32_t cropHeight = 0;
  bool resize = false;
};
