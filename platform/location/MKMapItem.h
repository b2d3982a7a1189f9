#pragma once
// A place handed to the phone's maps app: a placemark or the user's current location, with a
// name. Opening hands the items and launch options to the maps app (platform/device/MapsApp).
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/location/MKPlacemark.h"
#include "platform/runtime/NSObject.h"

inline constexpr const char* MKLaunchOptionsDirectionsModeKey = "MKLaunchOptionsDirectionsMode";
inline constexpr const char* MKLaunchOptionsDirectionsModeDriving = "MKLaunchOptionsDirectionsModeDriving";
inline constexpr const char* MKLaunchOptionsShowsTrafficKey = "MKLaunchOptionsShowsTraffic";

class MKMapItem : public NSObject {
 public:
  explicit MKMapItem(std::optional<MKPlacemark> placemark) : placemark_(std::move(placemark)) {}
  static std::shared_ptr<MKMapItem> mapItemForCurrentLocation();

  const std::optional<MKPlacemark>& placemark() const { return placemark_; }
  bool isCurrentLocation() const { return !placemark_; }
  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> name) { name_ = std::move(name); }

  // Whether the maps app took them (it always does).
  static bool openMapsWithItems(const std::vector<std::shared_ptr<MKMapItem>>& mapItems,
                                const nlohmann::json& launchOptions);
  bool openInMapsWithLaunchOptions(const nlohmann::json& launchOptions);

  // How the maps app records the item.
  nlohmann::json description() const;

 private:
  std::optional<MKPlacemark> placemark_;
  std::optional<std::string> name_;
};
