#include "platform/kits/mapservice/MapServiceImages.h"

#include "platform/kits/mapservice/MapServiceWorld.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<UIImage> MapServiceImages::imageNamed(const std::string& name) {
  for (const char* known : {"red_pin", "start", "end", "bus", "rail", "arrow", "traffic_texture_blue"})
    if (name == known) return UIImage::imageWithContentsOfFile(MapServiceWorld::bundlePath() + "/images/" + name + ".png");
  return nullptr;
}
