#pragma once
// A button over the map component, made with the custom button type. Main thread only.
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ui/UIButton.h"
#include "plugins/location/VNMapPosition.h"

class VNMapControl : public UIButton {
 public:
  int64_t _id = 0;
  nlohmann::json iconPath;
  bool clickable = false;
  std::shared_ptr<VNMapPosition> position;
};
