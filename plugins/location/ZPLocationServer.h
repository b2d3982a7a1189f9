#pragma once
// A location provider: turns a location source into positions and addresses for the
// geolocation feature. This base class gives each operation its default and keeps the
// pending-location queue (locations waiting for reverse geocoding, oldest first). Providers
// are made by class name (the table in ZPLocationServerManager), then `init`; main thread
// only. The delegate is not owned.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/NSObject.h"

class CLLocation;
class ZPLocationServerDelegete;

// Errors the providers report.
inline constexpr const char* ZPLocationErrorDomain = "ZPLocation";

class ZPLocationServer : public NSObject {
 public:
  // Set-up after construction, once the object is shared (the class table's factory calls it).
  virtual void init() {}

  const std::string& providerName() const { return providerName_; }
  void setProviderName(std::string name) { providerName_ = std::move(name); }
  std::weak_ptr<ZPLocationServerDelegete> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<ZPLocationServerDelegete> delegate) { delegate_ = std::move(delegate); }
  bool allowsBackgroundLocationUpdates() const { return allowsBackgroundLocationUpdates_; }
  void setAllowsBackgroundLocationUpdates(bool allows) { allowsBackgroundLocationUpdates_ = allows; }
  // 1: the app declares "always" use; anything else "when in use".
  int64_t locationDescription() const { return locationDescription_; }
  void setLocationDescription(int64_t description) { locationDescription_ = description; }
  bool isReversing() const { return isReversing_; }
  void setIsReversing(bool reversing) { isReversing_ = reversing; }
  bool reGeocode() const { return reGeocode_; }
  void setReGeocode(bool on) { reGeocode_ = on; }
  bool watchLocation() const { return watchLocation_; }
  void setWatchLocation(bool on) { watchLocation_ = on; }

  // ---- provider operations ----
  virtual bool isLocationServicesEnabled();
  virtual bool isLocationServiceValid() { return true; }
  virtual std::string getDefalutCoorType() { return "wgs84"; }
  // The accepted coordinate type for the page's value (null when the page gave none).
  virtual std::optional<std::string> getSupportCoorType(const nlohmann::json& coorType);
  virtual void startLocation(bool /*highAccuracy*/) {}
  virtual void stopLocation() {}
  virtual void reverseGeocodeLocation(const std::shared_ptr<CLLocation>& /*location*/) {}
  // Optional: the platform's authorisation status.
  virtual std::optional<int64_t> authorizedStatus();

  // ---- the pending-location queue ----
  void addLocations(const std::vector<std::shared_ptr<CLLocation>>& locations);
  std::shared_ptr<CLLocation> getFirstLocation() const;
  void removeFirstLocation();
  void removeAllLocation();

 private:
  std::string providerName_;
  std::weak_ptr<ZPLocationServerDelegete> delegate_;
  bool allowsBackgroundLocationUpdates_ = false;
  int64_t locationDescription_ = 0;
  bool isReversing_ = false;
  bool reGeocode_ = false;
  bool watchLocation_ = false;
  std::deque<std::shared_ptr<CLLocation>> pending_;
};
