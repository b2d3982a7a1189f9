#pragma once
// The map service's provider ("amap"): GCJ-02 positions from the map service kit's location
// manager, with the kit's address in the same update. Declares the app's API key and privacy
// consent to the kit before it makes its manager. Main thread only.
#include <memory>

#include "platform/kits/mapservice/MapServiceLocationManagerDelegate.h"
#include "plugins/location/ZPLocationServer.h"

class MapServiceLocationManager;

class ZPLocationAMap : public ZPLocationServer, public MapServiceLocationManagerDelegate {
 public:
  ~ZPLocationAMap() override;
  void init() override;

  std::shared_ptr<MapServiceLocationManager> locationManager() const { return locationManager_; }

  std::optional<std::string> getSupportCoorType(const nlohmann::json& coorType) override;
  void startLocation(bool highAccuracy) override;
  void stopLocation() override;
  // Addresses come with later updates.
  void reverseGeocodeLocation(const std::shared_ptr<CLLocation>& location) override;

  // ---- the kit manager's delegate ----
  std::optional<Done> mapLocationManager(MapServiceLocationManager&, const std::shared_ptr<CLLocation>& location,
                                         const std::optional<MapServiceReGeocode>& reGeocode) override;
  std::optional<Done> mapLocationManager(MapServiceLocationManager&, const NSError& error) override;
  std::optional<Done> mapLocationManagerRequiresAuthorization(MapServiceLocationManager&,
                                                              CLLocationManager& platformManager) override;

 private:
  void reportLocation(const std::shared_ptr<CLLocation>& location, const std::optional<MapServiceReGeocode>& reGeocode);
  void reportFailure();

  std::shared_ptr<MapServiceLocationManager> locationManager_;
  bool started_ = false;
  bool highAccuracy_ = false;
};
