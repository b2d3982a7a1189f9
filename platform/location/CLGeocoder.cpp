/*
 * Finds the known place closest to a location and posts its placemark or error to the main queue.
 * The lookup happens during the call and the result is copied into the posted block, so later
 * changes to the device's places do not alter a pending answer. The block also holds the geocoder,
 * keeping it alive until then.
 */
#include "platform/location/CLGeocoder.h"

#include "platform/device/DeviceLocation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/location/CLLocationManager.h"

namespace {
CLPlacemark placemarkOf(const PlaceDescription& d, const GeocoderPlace& place) {
  CLPlacemark p;
  p.name = d.name;
  p.thoroughfare = d.thoroughfare;
  p.subThoroughfare = d.subThoroughfare;
  p.locality = d.locality;
  p.subLocality = d.subLocality;
  p.administrativeArea = d.administrativeArea;
  p.subAdministrativeArea = d.subAdministrativeArea;
  p.postalCode = d.postalCode;
  p.ISOcountryCode = d.ISOcountryCode;
  p.country = d.country;
  p.location = std::make_shared<CLLocation>(place.latitude, place.longitude);
  return p;
}

const GeocoderPlace* nearestPlace(CLLocationCoordinate2D at) {
  const GeocoderPlace* nearest = nullptr;
  double best = kCLGeocoderMatchRadius;
  for (const auto& place : DeviceLocation::current().geocoderPlaces()) {
    const double d = CLLocationDistanceBetween(at, {place.latitude, place.longitude});
    // The limit shrinks with each match. A place exactly 100 metres away still counts, and of two
    // equally near the later one wins.
    if (d <= best) {
      best = d;
      nearest = &place;
    }
  }
  return nearest;
}
}  // namespace

void CLGeocoder::reverseGeocodeLocation(const CLLocation& location, CLGeocodeCompletionHandler completionHandler) {
  const auto at = location.coordinate();
  auto& device = DeviceLocation::current();
  device.noteGeocoder("asked", at.latitude, at.longitude);
  std::vector<CLPlacemark> placemarks;
  std::optional<NSError> error;
  const auto* place = nearestPlace(at);
  if (!place) error = NSError::make(kCLErrorDomain, kCLErrorGeocodeFoundNoResult);
  else if (place->placemark) placemarks.push_back(placemarkOf(*place->placemark, *place));
  else error = NSError::make(kCLErrorDomain, place->errorCode);
  // A count, not a flag, because requests may overlap. It drops before the completion runs, so
  // isGeocoding is already false there if nothing else is pending.
  ++running_;
  auto answer = [self = shared_from_this(), at, placemarks = std::move(placemarks), error = std::move(error),
                 completion = std::move(completionHandler)] {
    --self->running_;
    DeviceLocation::current().noteGeocoder("answered", at.latitude, at.longitude);
    if (completion) completion(placemarks, error);
  };
  if (device.geocoderDelay() > 0) DispatchQueue::main()->asyncAfter(device.geocoderDelay(), std::move(answer));
  else DispatchQueue::main()->async(std::move(answer));
}
