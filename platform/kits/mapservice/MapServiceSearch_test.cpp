#include "platform/kits/mapservice/MapServiceSearch.h"

#include <gtest/gtest.h>

#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSearchDelegate.h"
#include "platform/kits/mapservice/MapServiceSearchRequest.h"
#include "platform/kits/mapservice/MapServiceSearchResponse.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
class Recorder : public MapServiceSearchDelegate {
 public:
  std::optional<Done> onGeocodeSearchDone(const std::shared_ptr<MapServiceGeocodeSearchRequest>& r,
                                          const MapServiceGeocodeSearchResponse& response) override {
    lines.push_back(r->address + ": " + std::to_string(response.count) +
                    (response.geocodes.empty() ? "" : " " + response.geocodes[0].formattedAddress));
    return done;
  }
  std::optional<Done> onReGeocodeSearchDone(const std::shared_ptr<MapServiceReGeocodeSearchRequest>&,
                                            const MapServiceReGeocodeSearchResponse& response) override {
    lines.push_back(response.regeocode ? response.regeocode->formattedAddress : "none");
    return done;
  }
  std::optional<Done> searchRequestDidFail(const std::shared_ptr<MapServiceSearchRequest>&, const NSError& e) override {
    lines.push_back("failed " + std::to_string(e.code));
    return done;
  }
  std::vector<std::string> lines;
};

class MapServiceSearchTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    MapServicePrivacy::shared().reset();
    MapServiceSharedServices::sharedServices().reset();
    MapServiceSearch::TEST_clearLog();
    search->setDelegate(recorder);
  }
  void consent() {
    MapServiceSearch::updatePrivacyShow(1, 1);
    MapServiceSearch::updatePrivacyAgree(1);
    MapServiceSharedServices::sharedServices().setApiKey("k");
  }
  std::shared_ptr<MapServiceGeocodeSearchRequest> geocode(std::string address, std::string city = {}) {
    auto r = std::make_shared<MapServiceGeocodeSearchRequest>();
    r->address = std::move(address);
    r->city = std::move(city);
    return r;
  }
  std::shared_ptr<MapServiceSearch> search = std::make_shared<MapServiceSearch>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};
}  // namespace

TEST_F(MapServiceSearchTest, GeocodesAndReverseGeocodesThePlaceTableOnALaterTurn) {
  consent();
  search->geocodeSearch(geocode("广州塔"));
  search->geocodeSearch(geocode("广州塔", "上海"));
  auto reverse = std::make_shared<MapServiceReGeocodeSearchRequest>();
  reverse->location = {39.9087, 116.3975};
  search->reGeocodeSearch(reverse);
  auto nowhere = std::make_shared<MapServiceReGeocodeSearchRequest>();
  search->reGeocodeSearch(nowhere);
  EXPECT_TRUE(recorder->lines.empty());
  runUntilIdle();
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"广州塔: 1 广东省广州市海珠区赤岗街道阅江西路222号广州塔",
                                                       "广州塔: 0", "北京市东城区东华门街道东长安街1号天安门",
                                                       "none"}));
  EXPECT_EQ(MapServiceSearch::TEST_log(),
            (std::vector<std::string>{"geocode 广州塔", "geocode 广州塔 in 上海", "regeocode 39.908700,116.397500",
                                      "regeocode 0.000000,0.000000"}));
}

TEST_F(MapServiceSearchTest, WithoutConsentOrKeyRequestsFail) {
  search->geocodeSearch(geocode("广州塔"));
  MapServiceSearch::updatePrivacyShow(1, 1);
  MapServiceSearch::updatePrivacyAgree(1);
  search->geocodeSearch(geocode("广州塔"));
  runUntilIdle();
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"failed 1901", "failed 1002"}));
}
