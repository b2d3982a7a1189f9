// The shapes on a map view of the map service kit: styles and geometry reach the kit's
// overlays and renderers, and malformed calls change nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/kits/mapservice/MapServiceCircle.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServiceOverlayRenderer.h"
#include "platform/kits/mapservice/MapServicePolyline.h"
#include "platform/ui/UIKitFixture.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMapCircle.h"
#include "plugins/location/ZPMapPolygon.h"
#include "plugins/location/ZPMapPolyline.h"

using json = nlohmann::json;

namespace {
// Takes longitude first, as pages write points; CLLocationCoordinate2D below takes latitude first.
json point(double lng, double lat) { return {{"longitude", lng}, {"latitude", lat}}; }

// Gives each test a fresh map view of 300 by 400 and two ways to look at a shape: through its
// renderer, and through the kit map's own overlay list.
class ZPMapShapesTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    map = std::make_shared<ZPMAMapView>();
    // The options object comes first, then left, top, width and height.
    ASSERT_TRUE(map->initViewWithArray(json::array({json::object(), 0, 0, 300, 400})));
  }
  std::shared_ptr<MapServiceOverlayRenderer> renderer(const std::shared_ptr<ZPMapOverlay>& shape) {
    return map->viewForOverlay(shape);
  }
  // Compares overlay identity, so after a rebuild this holds only if the new overlay has taken the
  // old one's place on the kit's map. A hidden shape is not drawn but still counts in shapes().
  bool drawn(const std::shared_ptr<ZPMapOverlay>& shape) {
    auto all = map->mapView()->overlays();
    return std::find(all.begin(), all.end(), shape->overlay()) != all.end();
  }
  std::shared_ptr<ZPMAMapView> map;
};
}  // namespace

TEST_F(ZPMapShapesTest, ANewShapeIsBlackFiveWideAndOpacitySurvivesColourChanges) {
  // At creation the radius may be a text; the setters tested further down accept only numbers.
  auto circle = ZPMapCircle::initWithUUID("c1", json::array({point(116.4, 39.9), "100"}));
  EXPECT_EQ(circle->radius(), 100);
  map->addMapOverlay(circle);
  auto r = renderer(circle);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->fillColor().CSSColor(), "#000000");
  EXPECT_EQ(r->strokeColor().CSSColor(), "#000000");
  EXPECT_EQ(r->lineWidth(), 5);
  EXPECT_TRUE(std::dynamic_pointer_cast<MapServiceCircle>(circle->overlay()));

  // The opacity is set before the colour on purpose: "#ff0000" carries no opacity of its own, so
  // the 0.5 must be carried over to the new colour.
  circle->setFillOpacityJS(json::array({0.5}));
  circle->setFillColorJS(json::array({"#ff0000"}));
  EXPECT_DOUBLE_EQ(r->fillColor().red, 1);
  // 0.5 has an exact binary form, so it survives single precision unchanged, unlike the 0.3 below.
  EXPECT_DOUBLE_EQ(r->fillColor().alpha, 0.5);
  circle->setStrokeOpacityJS(json::array({0.3}));
  EXPECT_NEAR(r->strokeColor().alpha, 0.3, 1e-7);  // single precision
  EXPECT_EQ(r->strokeColor().red, 0);
  EXPECT_EQ(r->lineWidth(), 5);
  // Counted after the colour changes, so the checks below measure the width changes and the
  // malformed calls alone.
  const auto redraws = r->redrawCount();
  // The text "8" is refused without a redraw; the number 8 is taken and costs exactly one.
  circle->setLineWidthJS(json::array({"8"}));
  EXPECT_EQ(r->lineWidth(), 5);
  EXPECT_EQ(r->redrawCount(), redraws);
  circle->setLineWidthJS(json::array({8}));
  EXPECT_EQ(r->lineWidth(), 8);
  EXPECT_EQ(r->redrawCount(), redraws + 1);
  // Malformed calls change nothing.
  for (const json& bad : {json(), json::array(), json::array({12}), json::array({"not a colour"})}) {
    circle->setFillColorJS(bad);
    circle->setStrokeColorJS(bad);
  }
  // An opacity given as text is ignored too, and the redraw count still stands at one more than
  // before.
  circle->setFillOpacityJS(json::array({"0.1"}));
  EXPECT_DOUBLE_EQ(r->fillColor().alpha, 0.5);
  EXPECT_EQ(r->redrawCount(), redraws + 1);
}

TEST_F(ZPMapShapesTest, GeometryChangesRebuildTheKitOverlayOnTheSameMap) {
  auto circle = ZPMapCircle::initWithUUID("c1", json::array({point(116.4, 39.9), 100}));
  map->addMapOverlay(circle);
  // A refused radius leaves the overlay at 100, while 250.5 shows that fractions are kept.
  circle->setRadiusJS(json::array({"250"}));
  EXPECT_EQ(std::dynamic_pointer_cast<MapServiceCircle>(circle->overlay())->radius(), 100);
  circle->setRadiusJS(json::array({250.5}));
  // The overlay is fetched anew for each check, since a geometry change replaces the object.
  EXPECT_EQ(std::dynamic_pointer_cast<MapServiceCircle>(circle->overlay())->radius(), 250.5);
  EXPECT_TRUE(drawn(circle));
  EXPECT_EQ(circle->belongMapview(), map);

  // A change made while hidden must reach the overlay without putting it back on the map; the
  // shape stays registered, and showing it draws the new centre.
  circle->hideJS(json::array());
  circle->setCenterJS(json::array({point(121.5, 31.2)}));
  EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<MapServiceCircle>(circle->overlay())->coordinate().latitude, 31.2);
  EXPECT_FALSE(drawn(circle));
  EXPECT_EQ(map->shapes().size(), 1u);
  circle->showJS(json::array());
  EXPECT_TRUE(drawn(circle));

  auto line = ZPMapPolyline::initWithUUID("l1", json::array({json::array({point(1, 2), point(3, 4)})}));
  map->addMapOverlay(line);
  // The "x" between the points is skipped, so the second point kept is (5, 6).
  line->setPathJS(json::array({json::array({point(1, 2), "x", point(5, 6)})}));
  EXPECT_EQ(std::dynamic_pointer_cast<MapServicePolyline>(line->overlay())->pointCount(), 2u);
  EXPECT_DOUBLE_EQ(line->overlay()->coordinates()[1].longitude, 5);
  // None of the next three paths holds a point, so the overlay must remain the same object, not
  // merely an equal one.
  auto before = line->overlay();
  line->setPathJS(json::array({json::array()}));
  line->setPathJS(json::array({json::array({"x"})}));
  line->setPathJS(json::array({"x"}));
  EXPECT_EQ(line->overlay(), before);
}

TEST_F(ZPMapShapesTest, ACircleWithoutCentreHasNoOverlayUntilAValidCentreComes) {
  auto circle = ZPMapCircle::initWithUUID("c1", json::array({"nowhere", 40}));
  EXPECT_FALSE(circle->overlay());
  // Without an overlay there is nothing to draw, so the map does not take the shape and no
  // back-reference is set.
  map->addMapOverlay(circle);
  EXPECT_FALSE(circle->belongMapview());
  circle->setRadiusJS(json::array({90}));
  EXPECT_FALSE(circle->overlay());
  circle->setCenterJS(json::array({point(116.4, 39.9)}));
  ASSERT_TRUE(circle->overlay());
  // The radius is the 40 given at creation: the 90 set while there was no overlay is not kept.
  EXPECT_EQ(std::dynamic_pointer_cast<MapServiceCircle>(circle->overlay())->radius(), 40);
}

TEST_F(ZPMapShapesTest, ChangesOffTheMapShowOnceAdded) {
  // Styles and path are changed before any renderer exists, so the shape itself must remember them
  // until a map draws it.
  auto polygon = ZPMapPolygon::initWithUUID("g1", json::array({json::array({point(1, 2), point(3, 4), point(5, 2)})}));
  polygon->setStrokeColorJS(json::array({"#00ff00"}));
  polygon->setLineWidthJS(json::array({2}));
  polygon->setPathJS(json::array({json::array({point(1, 2), point(3, 4)})}));
  map->addMapOverlay(polygon);
  auto r = renderer(polygon);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->strokeColor().CSSColor(), "#00ff00");
  EXPECT_EQ(r->lineWidth(), 2);
  EXPECT_EQ(polygon->overlay()->coordinates().size(), 2u);
  // On one map at a time; removal clears the back-reference.
  auto other = std::make_shared<ZPMAMapView>();
  other->initViewWithArray(json::array({json::object()}));
  // The second map's request is ignored while the polygon belongs to the first; it succeeds only
  // after the removal.
  other->addMapOverlay(polygon);
  EXPECT_EQ(polygon->belongMapview(), map);
  map->removeMapOverlay(polygon);
  EXPECT_FALSE(polygon->belongMapview());
  EXPECT_FALSE(drawn(polygon));
  other->addMapOverlay(polygon);
  EXPECT_EQ(polygon->belongMapview(), other);
}

TEST_F(ZPMapShapesTest, RouteLinesThatAreNoShapesDrawBlueFourWide) {
  // Latitude comes first here. The line is added straight to the kit's map, so no shape of this
  // feature stands behind it and the map view's default style applies.
  CLLocationCoordinate2D path[] = {{39.9, 116.4}, {39.95, 116.45}};
  auto line = MapServicePolyline::polylineWithCoordinates(path, 2);
  map->mapView()->addOverlay(line);
  auto r = map->mapView()->rendererForOverlay(line);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->strokeColor().CSSColor(), "#0000ff");
  EXPECT_EQ(r->lineWidth(), 4);
}
