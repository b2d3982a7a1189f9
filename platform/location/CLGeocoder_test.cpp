/*
 * Checks the geocoder against two known places, one with a placemark and one with an error. The
 * geocode helper asks, confirms that nothing was answered within the call, runs the queue and
 * returns the outcome as short text. The device's places and log are shared, so they are reset
 * before and after each test.
 */
#include "platform/location/CLGeocoder.h"

#include <gtest/gtest.h>

#include "platform/device/DeviceLocation.h"
#include "platform/location/CLLocation.h"
#include "platform/location/CLLocationManager.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
class CLGeocoderTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    DeviceLocation::current().reset();
    PlaceDescription a1;
    a1.name = "A1";
    a1.locality = "Beijing";
    DeviceLocation::current().addGeocoderPlaces({{39.9, 116.4, a1, 0}, {31.2, 121.5, std::nullopt, kCLErrorNetwork}});
  }
  void TearDown() override {
    DeviceLocation::current().reset();
    MainQueueFixture::TearDown();
  }
  // "name" of the first placemark, or "error N"; empty while the completion has not run.
  std::string geocode(double latitude, double longitude) {
    std::string answer;
    // No one else owns this geocoder, so an answer arrives only if the pending block keeps it
    // alive.
    std::make_shared<CLGeocoder>()->reverseGeocodeLocation(
        CLLocation(latitude, longitude),
        [&answer](const std::vector<CLPlacemark>& placemarks, const std::optional<NSError>& error) {
          if (error) answer = "error " + std::to_string(error->code);
          else answer = placemarks.empty() ? "none" : placemarks[0].name.value_or("?");
        });
    EXPECT_EQ(answer, "") << "answered within the call";
    runUntilIdle();
    return answer;
  }
};
}  // namespace

TEST_F(CLGeocoderTest, AnswersTheNearestKnownPlaceOnALaterTurn) {
  EXPECT_EQ(geocode(39.9, 116.4), "A1");
  // A degree of latitude is about 111 km, so 0.0005 degrees stays inside the 100 metre radius and
  // 0.002 falls outside.
  EXPECT_EQ(geocode(39.9005, 116.4), "A1");  // 56 m away
  EXPECT_EQ(geocode(39.902, 116.4), "error 8") << "222 m away: no result";
  EXPECT_EQ(geocode(31.2, 121.5), "error 2");
  // The log pairs each question with its answer, failed ones included.
  EXPECT_EQ(DeviceLocation::current().geocoderLog(),
            (std::vector<std::string>{"asked 39.900000,116.400000", "answered 39.900000,116.400000",
                                      "asked 39.900500,116.400000", "answered 39.900500,116.400000",
                                      "asked 39.902000,116.400000", "answered 39.902000,116.400000",
                                      "asked 31.200000,121.500000", "answered 31.200000,121.500000"}));
}
