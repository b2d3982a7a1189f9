#pragma once
// The map kit's image bundle (MapServiceKit.bundle/images): the red pin, the navigation start
// and end icons, the bus and rail icons, the direction arrow (pointing north) and the blue
// traffic texture of arrow lines, each decoded once and shared. Any thread.
#include <memory>
#include <string>

class UIImage;

class MapServiceImages {
 public:
  // "red_pin", "start", "end", "bus", "rail", "arrow" or "traffic_texture_blue"; null for another name.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name);
};
