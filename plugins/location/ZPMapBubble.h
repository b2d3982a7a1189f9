#pragma once
// What a marker's bubble shows: a label, an icon path and a picture. Pages write it
// {"label", "icon"}; values that are not texts are ignored. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class UIImage;

struct ZPMapBubble {
  std::string label;
  std::string icon;
  std::shared_ptr<UIImage> contentImage;

  // None unless a dictionary.
  static std::optional<ZPMapBubble> bubbleWithJSON(const nlohmann::json& value);
};
