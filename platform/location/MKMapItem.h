#pragma once
// A place handed to the system maps app, and the hand-off itself: openMapsWithItems gives the
// places and launch options to the phone's maps app (recorded by platform/device's
// URLOpener). Main thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/location/MKPlacemark.h"

// Launch option keys and values.
inline constexpr const char* MKLaunchOptionsDirectionsModeKey = "MKLaunchOptionsDirectionsMode";
inline constexpr const char* MKLaunchOptionsDirectionsModeDriving = "MKLaunchOptionsDirectionsModeDriving";
inline constexpr const char* MKLaunchOptionsShowsTrafficKey = "MKLaunchOptionsShowsTraffic";

class MKMapItem {
 public:
  explicit MKMapItem(MKPlacemark placemark) : placemark_(std::move(placemark)) {}
  // initWithPlacemark:
  static std::shared_ptr<MKMapItem> initWithPlacemark(MKPlacemark placemark) {
    return std::make_shared<MKMapItem>(std::move(placemark));
  }
  static std::shared_ptr<MKMapItem> mapItemForCurrentLocation();

  const MKPlacemark& placemark() const { return placemark_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  bool isCurrentLocation() const { return currentLocation_; }

  // Boolean launch options are the texts "1" and "0". Answers whether the maps app opened.
  static bool openMapsWithItems(const std::vector<std::shared_ptr<MKMapItem>>& mapItems,
                                const std::map<std::string, std::string>& launchOptions);

 private:
  MKPlacemark placemark_;
  std::string name_;
  bool currentLocation_ = false;
};
