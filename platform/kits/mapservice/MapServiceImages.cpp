/*
 * Loads the kit's own pictures by name from the bundle's images folder and shares one decoded copy
 * of each with all callers, on any thread.
 */
#include "platform/kits/mapservice/MapServiceImages.h"

#include <map>
#include <mutex>

#include "platform/kits/mapservice/MapServiceWorld.h"
#include "platform/ui/UIImage.h"

std::shared_ptr<UIImage> MapServiceImages::imageNamed(const std::string& name) {
  // Decoded once: every marker view asks for the pin, and a picture is immutable.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<UIImage>> decoded;
  std::lock_guard lock(mutex);
  if (auto found = decoded.find(name); found != decoded.end()) return found->second;
  // Other names give null without a file being looked for.
  for (const char* known : {"red_pin", "start", "end", "bus", "rail", "arrow", "traffic_texture_blue"})
    if (name == known) {
      auto image = UIImage::imageWithContentsOfFile(MapServiceWorld::bundlePath() + "/images/" + name + ".png");
      // A failed load is not remembered, so the next call tries the file again.
      if (image) decoded[name] = image;
      return image;
    }
  return nullptr;
}
