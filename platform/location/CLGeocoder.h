#pragma once
// The platform's geocoder, answering from what the simulated phone's geocoding service knows
// (platform/device/DeviceLocation): the place nearest to the location within
// kCLGeocoderMatchRadius metres, or that place's error; no place near gives the platform's
// "no result" error. The completion runs on the main thread on a later turn, or once the
// service's delay has passed on the clock; the geocoder stays alive until it has run. Made with std::make_shared; main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/location/CLPlacemark.h"

class CLLocation;

inline constexpr double kCLGeocoderMatchRadius = 100;  // metres

using CLGeocodeCompletionHandler =
    std::function<void(const std::vector<CLPlacemark>& placemarks, const std::optional<NSError>& error)>;

class CLGeocoder : public std::enable_shared_from_this<CLGeocoder> {
 public:
  void reverseGeocodeLocation(const CLLocation& location, CLGeocodeCompletionHandler completionHandler);
  bool isGeocoding() const { return running_ > 0; }

 private:
  int running_ = 0;
};
