/*
 * Runs a real search client against the shared service and checks what reaches its delegate. The
 * recorder turns each callback into a line of text, so one comparison covers both content and
 * order. Answers arrive through the main queue: a test sends its requests, then calls runUntilIdle
 * or advance, and only then reads the lines. The service's request and client logs show what was
 * received.
 */
#include "platform/kits/mapservice/MapServiceSearch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "platform/kits/mapservice/MapServiceSearchService.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
// Returns done from each callback and keeps the lines in order of arrival. A geocode answer
// becomes the address, the count and the first result's formatted address, if there is one.
class SearchRecorder : public MapServiceSearchDelegate {
 public:
  std::optional<Done> onGeocodeSearchDone(const std::shared_ptr<MapServiceGeocodeSearchRequest>& r,
                                          const MapServiceGeocodeSearchResponse& response) override {
    lines.push_back(r->address + ": " + std::to_string(response.count) +
                    (response.geocodes.empty() ? "" : " " + response.geocodes[0].formattedAddress));
    return done;
  }
  std::optional<Done> onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>&,
                                            const MapServiceReGeocodeSearchResponse& response) override {
    lines.push_back(response.regeocode ? response.regeocode->formattedAddress.value_or("") : "none");
    return done;
  }
  std::optional<Done> onRouteSearchDone(const std::shared_ptr<MapServiceRouteSearchBaseRequest>&,
                                        const MapServiceRouteSearchResponse& response) override {
    // The route is dereferenced only for a non-zero count. When paths is empty the distance comes
    // from the first transit, so a counted answer must hold one or the other.
    lines.push_back("route " + std::to_string(response.count) +
                    (response.count ? " " + std::to_string(response.route->paths.empty() ? response.route->transits[0].distance
                                                                                        : response.route->paths[0].distance)
                                    : ""));
    return done;
  }
  std::optional<Done> didFailWithError(const std::shared_ptr<MapServiceSearchRequest>&, const NSError& e) override {
    lines.push_back("failed " + std::to_string(e.code) + " " + e.localizedDescription());
    return done;
  }
  std::vector<std::string> lines;
};

// Privacy consent and the service are process-wide singletons, so both are reset before a test;
// otherwise consent, pending failures or logs would leak in from the test before.
class MapServiceSearchTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    MapServicePrivacy::shared().reset();
    MapServiceSearchService::shared().reset();
    search = std::make_shared<MapServiceSearch>();
    search->setDelegate(recorder);
  }
  void TearDown() override {
    // The client goes first, so that its "dropped" entry is cleared by the service reset on the
    // next line.
    search.reset();
    MapServiceSearchService::shared().reset();
    MainQueueFixture::TearDown();
  }
  // Tests call this before the requests that should be answered; without it a request fails with
  // code 1012.
  void consent() {
    MapServiceSearch::updatePrivacyShow(1, 1);
    MapServiceSearch::updatePrivacyAgree(1);
  }
  std::shared_ptr<MapServiceGeocodeSearchRequest> geocode(std::string address, std::optional<std::string> city = {}) {
    auto r = std::make_shared<MapServiceGeocodeSearchRequest>();
    r->address = std::move(address);
    r->city = std::move(city);
    return r;
  }
  std::shared_ptr<MapServiceSearch> search;
  std::shared_ptr<SearchRecorder> recorder = std::make_shared<SearchRecorder>();
};
}  // namespace

TEST_F(MapServiceSearchTest, GeocodesAndReverseGeocodesThePlaceTableOnALaterTurn) {
  consent();
  search->geocodeSearch(geocode("广州塔"));
  // The tower's city is 广州市 and its province 广东省, neither of which contains 上海, so the same
  // address now finds nothing.
  search->geocodeSearch(geocode("广州塔", "上海"));
  auto reverse = std::make_shared<MapServiceReGeocodeSearchRequest>();
  reverse->location = {39.9087, 116.3975};
  search->reGeocodeSearch(reverse);
  // A default request asks about latitude 0, longitude 0, which no place covers, hence the "none"
  // below.
  search->reGeocodeSearch(std::make_shared<MapServiceReGeocodeSearchRequest>());
  // No answer may come from inside the call that sent the request; callers rely on the later turn.
  EXPECT_TRUE(recorder->lines.empty());
  runUntilIdle();
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"广州塔: 1 广东省广州市海珠区赤岗街道阅江西路222号广州塔",
                                                       "广州塔: 0", "北京市东城区东华门街道东长安街1号天安门",
                                                       "none"}));
  const auto log = MapServiceSearchService::shared().requestLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], nlohmann::json({{"kind", "geocode"}, {"address", "广州塔"}, {"city", nullptr}}));
  EXPECT_EQ(log[1]["city"], "上海");
  EXPECT_EQ(log[2], nlohmann::json({{"kind", "reGeocode"}, {"location", {{"latitude", 39.9087}, {"longitude", 116.3975}}}}));
}

// The three requests show, in order, a refusal for lack of consent, a failure set on the service,
// and a normal answer.
TEST_F(MapServiceSearchTest, WithoutConsentOrOnAServiceFailureRequestsFail) {
  search->geocodeSearch(geocode("广州塔"));
  consent();
  // Set after the first request and used up by the second, so the third one succeeds.
  MapServiceSearchService::shared().failNext(1802, "connection timed out");
  search->geocodeSearch(geocode("广州塔"));
  search->geocodeSearch(geocode("广州塔"));
  runUntilIdle();
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"failed 1012 Insufficient permission, service request rejected",
                                                       "failed 1802 connection timed out",
                                                       "广州塔: 1 广东省广州市海珠区赤岗街道阅江西路222号广州塔"}));
}

TEST_F(MapServiceSearchTest, TheServiceRecordsEachClientMadeAndDropped) {
  // Clears the "made" entry of the fixture's own client. That is why the log ends up with one
  // "made" but two "dropped".
  MapServiceSearchService::shared().reset();
  auto second = std::make_shared<MapServiceSearch>();
  second.reset();
  search.reset();
  EXPECT_EQ(MapServiceSearchService::shared().clientLog(), (std::vector<std::string>{"made", "dropped", "dropped"}));
}

TEST_F(MapServiceSearchTest, RoutesAnswerInOrderUnlessOneIsDelayedAndEachGoesToItsSendersDelegate) {
  consent();
  auto driving = std::make_shared<MapServiceDrivingCalRouteSearchRequest>();
  driving->origin = MapServiceGeoPoint{30.64, 104.08};
  driving->destination = MapServiceGeoPoint{30.66, 104.09};
  auto walking = std::make_shared<MapServiceWalkingRouteSearchRequest>();
  walking->origin = driving->origin;
  walking->destination = MapServiceGeoPoint{30.65, 104.09};
  auto transit = std::make_shared<MapServiceTransitRouteSearchRequest>();
  transit->destination = walking->destination;
  // Taken by the driving request, the next one sent; the walking request after it is answered
  // without delay.
  MapServiceSearchService::shared().delayNext(2);
  search->drivingCalRouteSearch(driving);
  search->walkingRouteSearch(walking);
  auto other = std::make_shared<SearchRecorder>();
  // Swapped while two answers are still outstanding. Both must reach the first recorder, because a
  // request keeps the delegate it was sent with.
  search->setDelegate(other);
  search->transitRouteSearch(transit);  // no origin
  // Set after the transit request has gone out, so it applies to the walking request below, which
  // answers "route 0".
  MapServiceSearchService::shared().findNothingNext();
  search->walkingRouteSearch(walking);
  runUntilIdle();
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"route 1 1467"}));
  EXPECT_EQ(other->lines, (std::vector<std::string>{"failed 1201 Missing required parameter", "route 0"}));
  // Two seconds on the queue's clock release the driving answer, 3181 m, behind the walking one of
  // 1467 m.
  advance(2);
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"route 1 1467", "route 1 3181"}));
  const auto log = MapServiceSearchService::shared().requestLog();
  // The log follows the order of sending, not of answering, and includes the transit request that
  // failed for its missing origin.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0]["kind"], "driving");
  EXPECT_EQ(log[0]["strategy"], 0);
  EXPECT_EQ(log[2]["kind"], "transit");
  EXPECT_EQ(log[2]["origin"], nullptr);
}
