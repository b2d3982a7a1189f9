#pragma once
// The device provider ("system"): WGS-84 positions from the platform's location manager,
// addresses from the platform's geocoder, one location at a time. Stops itself when the
// platform fails. Main thread only.
#include <memory>

#include "platform/location/CLLocationManagerDelegate.h"
#include "plugins/location/ZPLocationServer.h"

class CLLocationManager;

class ZPSystemLocationServer : public ZPLocationServer, public CLLocationManagerDelegate {
 public:
  ~ZPSystemLocationServer() override;
  void init() override;

  std::shared_ptr<CLLocationManager> locationManager() const { return locationManager_; }

  std::optional<std::string> getSupportCoorType(const nlohmann::json& coorType) override;
  void startLocation(bool highAccuracy) override;
  void stopLocation() override;
  void reverseGeocodeLocation(const std::shared_ptr<CLLocation>& location) override;

  // ---- the platform manager's delegate ----
  using CLLocationManagerDelegate::locationManager;
  std::optional<Done> locationManager(CLLocationManager&, int64_t status) override;
  std::optional<Done> locationManager(CLLocationManager&, const std::vector<std::shared_ptr<CLLocation>>& locations) override;
  std::optional<Done> locationManager(CLLocationManager&, const NSError& error) override;

 private:
  bool authorized();
  void report(const NSError& error);

  std::shared_ptr<CLLocationManager> locationManager_;
  bool started_ = false;
  bool highAccuracy_ = false;
};
