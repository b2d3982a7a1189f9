#pragma once
// The map kit's image bundle (MapServiceKit.bundle/images): the red pin, the navigation start
// and end icons, the bus and rail icons and the direction arrow (pointing north). Main thread
// only.
#include <memory>
#include <string>

class UIImage;

class MapServiceImages {
 public:
  // "red_pin", "start", "end", "bus", "rail" or "arrow"; null for another name.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name);
};
