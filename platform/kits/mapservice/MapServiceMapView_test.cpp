/*
 * Drives a real map view with scripted touches and direct calls, and compares what it shows and
 * tells its delegate with worked-out values. The fixture puts a 300 × 400 map at the window's
 * origin and gives it a recording delegate, which supplies views and renderers and turns camera
 * and tap callbacks into short text lines. Calls the app makes on the map are checked straight
 * after they return, while touches are checked only after runUntilIdle. Recorded lines pile up
 * from the fixture's start, so a test that has already moved the camera clears them before it
 * compares a whole list.
 */
#include "platform/kits/mapservice/MapServiceMapView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/device/Device.h"
#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "platform/kits/mapservice/MapServiceCircle.h"
#include "platform/kits/mapservice/MapServiceCircleRenderer.h"
#include "platform/kits/mapservice/MapServiceGroundOverlayRenderer.h"
#include "platform/kits/mapservice/MapServiceMapViewDelegate.h"
#include "platform/kits/mapservice/MapServiceMultiColoredPolylineRenderer.h"
#include "platform/kits/mapservice/MapServicePointAnnotation.h"
#include "platform/kits/mapservice/MapServicePolyline.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsImageContext.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
// Plays the app's part: hands out pin views from the reuse pool and renderers by overlay type, and
// logs what it hears. The callbacks it leaves out keep the base class's "not implemented" answer.
class MapViewRecorder : public MapServiceMapViewDelegate {
 public:
  std::shared_ptr<MapServiceAnnotationView> viewForAnnotation(MapServiceMapView& map,
                                                              const std::shared_ptr<MapServiceAnnotation>& a) override {
    // The pool is tried first, so a view made by an earlier call comes back as the same object;
    // the tests compare pointers to prove it. Only the identifier is passed here, so giving a
    // reused view its new annotation is left to the map.
    auto view = map.dequeueReusableAnnotationViewWithIdentifier("pin");
    if (!view) view = MapServiceAnnotationView::initWithAnnotation(a, "pin");
    // A 20 × 20 view centred on its annotation reaches 10 points each way. For an annotation at
    // (150, 200) a tap at (150, 200) hits it and one at (20, 20) does not.
    view->setBounds({0, 0, 20, 20});
    return view;
  }
  std::shared_ptr<MapServiceOverlayRenderer> rendererForOverlay(MapServiceMapView&,
                                                                const std::shared_ptr<MapServiceOverlay>& o) override {
    if (auto ground = std::dynamic_pointer_cast<MapServiceGroundOverlay>(o)) {
      auto r = MapServiceGroundOverlayRenderer::initWithGroundOverlay(ground);
      // Half alpha makes the blend with the background measurable in the pixel test.
      r->setAlpha(0.5);
      return r;
    }
    if (auto multi = std::dynamic_pointer_cast<MapServiceMultiPolyline>(o)) {
      auto r = MapServiceMultiColoredPolylineRenderer::initWithMultiPolyline(multi);
      // The position in this list is the style number: a stretch of style 0 is red, one of style 1
      // is blue.
      r->setStrokeColors({UIColor::redColor(), UIColor::blueColor()});
      r->setLineWidth(4);
      return r;
    }
    // Anything that is neither a ground overlay, a multi-style line nor a circle gets null. A
    // plain polyline takes this path in the overlay test.
    auto circle = std::dynamic_pointer_cast<MapServiceCircle>(o);
    return circle ? MapServiceCircleRenderer::initWithCircle(circle) : nullptr;
  }
  // The animated argument is dropped from the line, so animated and immediate changes read alike;
  // only who caused the change is kept.
  std::optional<Done> regionWillChangeAnimated(MapServiceMapView&, bool, bool user) override {
    return log("will change" + flag(user));
  }
  std::optional<Done> regionDidChangeAnimated(MapServiceMapView&, bool, bool user) override {
    return log("did change" + flag(user));
  }
  std::optional<Done> mapWillMoveByUser(MapServiceMapView&, bool user) override { return log("will move" + flag(user)); }
  std::optional<Done> mapDidMoveByUser(MapServiceMapView&, bool user) override { return log("did move" + flag(user)); }
  std::optional<Done> mapWillZoomByUser(MapServiceMapView&, bool user) override { return log("will zoom" + flag(user)); }
  std::optional<Done> mapDidZoomByUser(MapServiceMapView&, bool user) override { return log("did zoom" + flag(user)); }
  std::optional<Done> didSingleTappedAtCoordinate(MapServiceMapView&, CLLocationCoordinate2D) override {
    return log("tapped");
  }
  std::optional<Done> didSelectAnnotationView(MapServiceMapView&, MapServiceAnnotationView&) override {
    return log("selected");
  }
  std::optional<Done> didAnnotationViewTapped(MapServiceMapView&, MapServiceAnnotationView&) override {
    return log("view tapped");
  }
  // Callbacks in the order they arrived. Tests compare it whole, so an extra or missing callback
  // fails as surely as a wrong one.
  std::vector<std::string> lines;

 private:
  // Changes made by the app add nothing to the line, so a plain "did change" also proves that the
  // user flag was false.
  static std::string flag(bool user) { return user ? " by user" : ""; }
  // Returning done rather than an empty optional tells the map that the callback is implemented,
  // so the map does not fall back to its default.
  std::optional<Done> log(std::string line) {
    lines.push_back(std::move(line));
    return done;
  }
};

// Gives each test a fresh map, already in the window and laid out, with nothing recorded yet.
class MapServiceMapViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because the map is then added to the fixture's window.
    UIKitFixture::SetUp();
    map = MapServiceMapView::initWithFrame({0, 0, 300, 400});
    map->setDelegate(recorder);
    window()->addSubview(map);
    map->layoutIfNeeded();
  }
  std::shared_ptr<MapServiceMapView> map;
  // Held here so that the delegate lives as long as the test and its lines can be read directly.
  std::shared_ptr<MapViewRecorder> recorder = std::make_shared<MapViewRecorder>();
};
}  // namespace

// Converting a point to a coordinate and back must return the same point to within a millionth.
// The corner (0, 0) and the off-centre (300, 17) matter most, since the middle of the viewport
// stays put under rotation and would hide a wrong angle.
TEST_F(MapServiceMapViewTest, PointsAndCoordinatesRoundTripUnderAnyCamera) {
  for (double rotation : {0.0, 30.0, 200.0}) {
    map->setRotationDegree(rotation, false);
    // A zoom between two whole levels also covers scales that are not powers of two.
    map->setZoomLevel(14.5, false);
    for (CGPoint p : {CGPoint{0, 0}, CGPoint{150, 200}, CGPoint{300, 17}}) {
      const auto c = map->convertPointToCoordinate(p, map.get());
      const CGPoint back = map->convertCoordinateToPoint(c, map.get());
      EXPECT_NEAR(back.x, p.x, 1e-6);
      EXPECT_NEAR(back.y, p.y, 1e-6);
    }
  }
  // Without rotation the compass checks below hold along the screen's axes. Neither the fixture
  // nor this test sets a centre, so the middle point (150, 200) must still give the one the map
  // starts with, which also shows that turning and zooming leave the centre alone.
  map->setRotationDegree(0, false);
  const auto mid = map->convertPointToCoordinate({150, 200}, map.get());
  EXPECT_NEAR(mid.latitude, 39.915136, 1e-9);
  EXPECT_NEAR(mid.longitude, 116.403865, 1e-9);
  // North is up, east is right.
  EXPECT_GT(map->convertPointToCoordinate({150, 0}, map.get()).latitude, mid.latitude);
  EXPECT_GT(map->convertPointToCoordinate({300, 200}, map.get()).longitude, mid.longitude);
}

TEST_F(MapServiceMapViewTest, MetresPerPointHalveWithEachZoomLevelAndTheVisibleRectFitsTheViewport) {
  // The centre is on the equator because metres per point shrink with latitude in a Mercator map.
  // It is also the middle of the world in map points, which the origin checks below count from.
  map->setCenterCoordinate({0, 0}, false);
  // At zoom 0 the whole equator is 256 points long. Ten levels up the scale has halved ten times,
  // hence the division by 1024.
  const double atZero = 2 * M_PI * kCLLocationEarthRadius / 256;
  EXPECT_NEAR(map->metersPerPointForZoomLevel(0), atZero, 1e-6);
  EXPECT_NEAR(map->metersPerPointForZoomLevel(10), atZero / 1024, 1e-9);
  map->setZoomLevel(10, false);
  const auto rect = map->visibleMapRect();
  // 300 × 400 points at 2^-10 points per map point.
  EXPECT_NEAR(rect.width, 300 * 1024, 1e-6);
  EXPECT_NEAR(rect.height, 400 * 1024, 1e-6);
  // The origin is the rect's top left corner, so it lies half a viewport from the centre: 150 ×
  // 1024 = 153600 map points to the left and 200 × 1024 = 204800 up.
  EXPECT_NEAR(rect.origin.x, MKMapSizeWorld / 2 - 150 * 1024, 1e-6);
  EXPECT_NEAR(rect.origin.y, MKMapSizeWorld / 2 - 200 * 1024, 1e-6);
}

// Zoom levels stay within 3 to 19: a request for 25 gives 19 and one for 1 gives 3. Three calls
// give three will/did pairs, even where the level was clamped, and nothing is recorded for the
// move or zoom callbacks, which belong to the user's gestures.
TEST_F(MapServiceMapViewTest, ZoomIsClampedAndEveryAttributeChangeIsAWillDidPairByTheApp) {
  map->setZoomLevel(25, false);
  EXPECT_EQ(map->zoomLevel(), 19);
  // The animated changes are complete when the call returns: the new level and both callbacks are
  // checked without running the loop.
  map->setZoomLevel(1, true);
  EXPECT_EQ(map->zoomLevel(), 3);
  map->setCenterCoordinate({31.2, 121.5}, true);
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"will change", "did change", "will change", "did change",
                                                       "will change", "did change"}));
}

TEST_F(MapServiceMapViewTest, ADragMovesTheMapAndAPinchZoomsItAsTheUsersChanges) {
  map->setZoomLevel(10, false);
  // Setting the zoom has already recorded a pair by the app, which would otherwise head the list
  // below.
  recorder->lines.clear();
  const auto before = map->centerCoordinate();
  // One drag of 100 points in two steps must give a single will/did pair, not one per step. The
  // general region callback comes before the move callback on both sides.
  Device::current().touchscreen().drag({{150, 200}, {200, 200}, {250, 200}});
  runUntilIdle();
  EXPECT_EQ(recorder->lines,
            (std::vector<std::string>{"will change by user", "will move by user", "did change by user", "did move by user"}));
  // Dragging right brings what was west into the middle.
  EXPECT_LT(map->centerCoordinate().longitude, before.longitude);
  // The finger keeps the same y and the map is not turned, so only the longitude may change.
  EXPECT_NEAR(map->centerCoordinate().latitude, before.latitude, 1e-6);

  recorder->lines.clear();
  // Spreading from 50 to 200 is a factor of 4, and log2(4) = 2 levels, so zoom 10 should end near
  // 12. The bound of 11.5 leaves room for the part of the gesture spent on recognising it.
  Device::current().touchscreen().pinch({150, 200}, 50, 200);
  runUntilIdle();
  EXPECT_EQ(recorder->lines,
            (std::vector<std::string>{"will change by user", "will zoom by user", "did change by user", "did zoom by user"}));
  EXPECT_GT(map->zoomLevel(), 11.5);
}

// Follows one view through its life: made for a, tapped and selected, pooled when a is removed,
// then handed to b as the same object with its selection cleared.
TEST_F(MapServiceMapViewTest, AnnotationViewsComeBackFromTheReusePoolAndTapsSelectThem) {
  auto a = std::make_shared<MapServicePointAnnotation>();
  a->setCoordinate(map->centerCoordinate());
  map->addAnnotation(a);
  auto first = map->viewForAnnotation(a);
  ASSERT_TRUE(first);
  map->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(first->center().x, 150);
  EXPECT_DOUBLE_EQ(first->center().y, 200);

  Device::current().touchscreen().tap({150, 200});
  runUntilIdle();
  // A tap on a view reports the tap and then the selection, and does not also count as a tap on
  // the map.
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"view tapped", "selected"}));
  EXPECT_EQ(map->selectedAnnotations().size(), 1u);

  // The annotation is removed while still selected, so the view enters the pool from a selected
  // state; the isSelected check below proves that this does not leak into its next use.
  map->removeAnnotation(a);
  EXPECT_EQ(map->TEST_pooledViews("pin"), 1u);
  auto b = std::make_shared<MapServicePointAnnotation>();
  b->setCoordinate(map->centerCoordinate());  // a view is made for what is on screen
  map->addAnnotation(b);
  EXPECT_EQ(map->viewForAnnotation(b), first);
  EXPECT_EQ(first->TEST_reuseCount(), 1);
  EXPECT_FALSE(first->isSelected());
  EXPECT_EQ(map->TEST_pooledViews("pin"), 0u);

  recorder->lines.clear();
  // This point lies well outside b's view at the centre, so only the map tap is reported.
  Device::current().touchscreen().tap({20, 20});
  runUntilIdle();
  EXPECT_EQ(recorder->lines, (std::vector<std::string>{"tapped"}));
}

// Views are asked of the delegate as annotations come near the viewport and go back to the
// pool as they leave it; one scrolled in takes taps. A selected view stays wherever it is.
TEST_F(MapServiceMapViewTest, AnnotationsHaveViewsOnlyNearTheViewport) {
  map->setZoomLevel(14, false);
  const auto centre = map->centerCoordinate();
  // A screen and a half east: 450 points at zoom 14 and this latitude.
  const auto east = map->convertPointToCoordinate({150 + 450, 200}, map.get());
  auto here = std::make_shared<MapServicePointAnnotation>(), there = std::make_shared<MapServicePointAnnotation>();
  here->setCoordinate(centre);
  there->setCoordinate(east);
  map->addAnnotation(here);
  map->addAnnotation(there);
  auto shown = map->viewForAnnotation(here);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(map->viewForAnnotation(there));
  EXPECT_EQ(map->annotations().size(), 2u);

  // No layout is requested before the checks: moving the camera by itself updates which
  // annotations have views. The outgoing view must be pooled before the delegate is asked for the
  // incoming one, or a second view would be made and the first left in the pool.
  map->setCenterCoordinate(east, false);
  EXPECT_FALSE(map->viewForAnnotation(here));
  EXPECT_EQ(map->TEST_pooledViews("pin"), 0u);  // taken again at once by the one that came in
  auto came = map->viewForAnnotation(there);
  ASSERT_TRUE(came);
  EXPECT_EQ(came, shown);
  // The recorder never sets an annotation on a dequeued view, so this shows that the map does.
  EXPECT_EQ(came->annotation(), there);
  EXPECT_EQ(came->TEST_reuseCount(), 1);
  // Layout puts the view at its new place, x = 150, which the tap below must hit.
  map->layoutIfNeeded();
  EXPECT_NEAR(came->center().x, 150, 1e-6);
  Device::current().touchscreen().tap({150, 200});
  runUntilIdle();
  EXPECT_EQ(recorder->lines.back(), "selected");
  EXPECT_EQ(map->selectedAnnotations(), (std::vector<std::shared_ptr<MapServiceAnnotation>>{there}));

  // Dragged away while selected: kept. Deselected and scrolled back: queued for reuse.
  map->setCenterCoordinate(centre, false);
  EXPECT_EQ(map->viewForAnnotation(there), came);
  EXPECT_TRUE(map->viewForAnnotation(here));
  map->deselectAnnotation(there, false);
  // 2000 points further south neither annotation is near the viewport. The two pooled views are
  // the one just deselected and the one made for here.
  map->setCenterCoordinate(map->convertPointToCoordinate({150, 200 + 2000}, map.get()), false);
  EXPECT_FALSE(map->viewForAnnotation(there));
  EXPECT_FALSE(map->viewForAnnotation(here));
  EXPECT_EQ(map->TEST_pooledViews("pin"), 2u);
  // Views of annotations a little beyond an edge are there before they scroll in.
  auto below = std::make_shared<MapServicePointAnnotation>();
  // Half the margin below the bottom edge is outside the viewport but inside the area that gets
  // views, so adding the annotation is enough to create one.
  below->setCoordinate(map->convertPointToCoordinate({150, 400 + MapServiceMapView::kViewMargin / 2}, map.get()));
  map->addAnnotation(below);
  EXPECT_TRUE(map->viewForAnnotation(below));
}

// Coordinates the app changes are seen at the next layout, on a turned map and on a second
// one showing the same annotations, and when zoomed far out (the viewport then spans much of
// the world); views come in the order the annotations were added.
TEST_F(MapServiceMapViewTest, AnnotationsTheAppMovesGetOrLoseViewsAtTheNextLayout) {
  // The second map has no delegate, so the views it shows are the kit's default ones.
  auto other = MapServiceMapView::initWithFrame({0, 0, 300, 400});
  window()->addSubview(other);
  map->setRotationDegree(30, false);
  for (const auto& m : {map, other}) m->setZoomLevel(14, false);
  // The point is 5000 points from the centre at zoom 14, far beyond the margin in whichever
  // direction the turned map puts it. Both maps start at the same centre, so it is equally far on
  // the other one.
  const auto far = map->convertPointToCoordinate({150 + 5000, 200}, map.get());
  std::vector<std::shared_ptr<MapServicePointAnnotation>> all;
  for (int i = 0; i < 3; ++i) {
    all.push_back(std::make_shared<MapServicePointAnnotation>());
    all.back()->setCoordinate(far);
    for (const auto& m : {map, other}) m->addAnnotation(all.back());
  }
  // Writes one character per annotation, in the order added: "v-v" means that the first and third
  // have a view and the second has none.
  const auto shown = [](MapServiceMapView& m, const std::vector<std::shared_ptr<MapServicePointAnnotation>>& as) {
    std::string s;
    for (const auto& a : as) s += m.viewForAnnotation(a) ? "v" : "-";
    return s;
  };
  EXPECT_EQ(shown(*map, all), "---");
  // The third is moved before the first on purpose: the order of the subviews checked below must
  // follow the order of adding, not that of moving.
  all[2]->setCoordinate(map->centerCoordinate());
  all[0]->setCoordinate(map->centerCoordinate());
  for (const auto& m : {map, other}) {
    // Both maps need their own layout pass, since the coordinate was changed on the annotation and
    // not through either map.
    m->setNeedsLayout();
    m->layoutIfNeeded();
    EXPECT_EQ(shown(*m, all), "v-v");
    // One annotation has a separate view in each map, and each view must sit in the map that was
    // asked.
    EXPECT_EQ(m->viewForAnnotation(all[0])->superview(), m);
  }
  const auto& views = map->subviews();
  EXPECT_LT(std::find(views.begin(), views.end(), map->viewForAnnotation(all[0])),
            std::find(views.begin(), views.end(), map->viewForAnnotation(all[2])));
  all[0]->setCoordinate(far);
  map->setNeedsLayout();
  map->layoutIfNeeded();
  EXPECT_EQ(shown(*map, all), "--v");
  for (const auto& m : {map, other}) {
    // Eleven levels out, distances shrink by 2^11 = 2048, so the 5000 points become about 2.4 and
    // the far annotations fall almost on the centre.
    m->setZoomLevel(3, false);
    EXPECT_EQ(shown(*m, all), "vvv");
    m->setZoomLevel(14, false);
  }
  map->removeAnnotation(all[1]);
  // Moving it to the centre would earn it a view if the map still followed it.
  all[1]->setCoordinate(map->centerCoordinate());  // no longer on this map
  // Setting the same centre again makes the map work out anew which annotations have views,
  // without moving anything.
  map->setCenterCoordinate(map->centerCoordinate(), false);
  EXPECT_EQ(shown(*map, all), "--v");
}

// Removal in any order leaves the others in the order they came, their views in place.
TEST_F(MapServiceMapViewTest, AnnotationsRemovedInAnyOrderKeepTheRestInOrder) {
  std::vector<std::shared_ptr<MapServiceAnnotation>> all;
  for (int i = 0; i < 200; ++i) {
    auto a = std::make_shared<MapServicePointAnnotation>();
    // The annotations run down a diagonal from (10, 10) to (209, 209), inside the viewport, so all
    // 200 have views from the start.
    a->setCoordinate(map->convertPointToCoordinate({10.0 + i, 10.0 + i}, map.get()));
    map->addAnnotation(a);
    all.push_back(a);
  }
  // Keeps 133 of the 200; the 67 at indexes 1, 4, 7 up to 199 leave.
  std::vector<std::shared_ptr<MapServiceAnnotation>> kept;
  for (size_t i = 0; i < all.size(); ++i)
    if (i % 3 != 1) kept.push_back(all[i]);
  // Every third leaves, in a shuffled order.
  std::vector<std::shared_ptr<MapServiceAnnotation>> leaving;
  for (size_t i = 1; i < all.size(); i += 3) leaving.push_back(all[i]);
  // Reversing the second half and rotating by 7 gives the order 22, 25 … 97, then 199, 196 … 100,
  // then 1, 4 … 19. Removals therefore jump forwards and backwards through the list instead of
  // running one way.
  std::reverse(leaving.begin() + static_cast<std::ptrdiff_t>(leaving.size() / 2), leaving.end());
  std::rotate(leaving.begin(), leaving.begin() + 7, leaving.end());
  map->removeAnnotations(leaving);
  // Removing an annotation twice must do nothing: a second trip to the pool would make the count
  // below 68 instead of 67.
  map->removeAnnotation(leaving.front());  // gone already
  EXPECT_EQ(map->annotations(), kept);
  for (const auto& a : leaving) EXPECT_FALSE(map->viewForAnnotation(a));
  for (const auto& a : kept) EXPECT_TRUE(map->viewForAnnotation(a));
  EXPECT_EQ(map->TEST_pooledViews("pin"), leaving.size());
}

// A list naming every annotation (in any order, with repeats and nulls) lets them all go at
// once: their views go to the pool in the list's order, and the map starts afresh, hearing
// again of the moves of those added back.
TEST_F(MapServiceMapViewTest, AnnotationsRemovedAllAtOnceLeaveAnEmptyMapThatWorksAgain) {
  std::vector<std::shared_ptr<MapServiceAnnotation>> all;
  // The same objects as in the other list, kept under their concrete type so that the test can
  // move them later.
  std::vector<std::shared_ptr<MapServicePointAnnotation>> points;
  for (int i = 0; i < 50; ++i) {
    points.push_back(std::make_shared<MapServicePointAnnotation>());
    // From (10, 10) to (255, 255) in steps of 5, so all 50 are on screen and have views.
    points.back()->setCoordinate(map->convertPointToCoordinate({10.0 + 5 * i, 10.0 + 5 * i}, map.get()));
    all.push_back(points.back());
  }
  map->addAnnotations(all);
  std::vector<std::shared_ptr<MapServiceAnnotationView>> views;
  for (const auto& a : all) views.push_back(map->viewForAnnotation(a));
  std::vector<std::shared_ptr<MapServiceAnnotation>> leaving(all.rbegin(), all.rend());
  // The list now starts 49, 48, 47, 7, 46, so annotation 7 is named early and again in its usual
  // place. With the null at the end it has 52 entries, yet just 50 views may reach the pool.
  leaving.insert(leaving.begin() + 3, all[7]);
  leaving.push_back(nullptr);
  map->removeAnnotations(leaving);
  EXPECT_TRUE(map->annotations().empty());
  for (const auto& a : all) EXPECT_FALSE(map->viewForAnnotation(a));
  for (const auto& v : views) EXPECT_FALSE(v->superview());
  EXPECT_EQ(map->TEST_pooledViews("pin"), all.size());
  // The last to leave (the first added) is the first taken again.
  map->addAnnotation(all[49]);
  // The pool hands out the latest arrival first. The list ended with annotation 0, so its old view
  // now serves annotation 49.
  EXPECT_EQ(map->viewForAnnotation(all[49]), views[0]);
  // Repeats in a list must also be harmless when the map holds a single annotation.
  map->removeAnnotations({all[49], all[49]});

  // Added back and moved away: its view goes at the next layout.
  map->addAnnotation(all[0]);
  ASSERT_TRUE(map->viewForAnnotation(all[0]));
  // The move reaches a map that was emptied and refilled, so following an annotation's coordinate
  // must start again when it is added back. Only the view goes; the annotation itself stays on the
  // map.
  points[0]->setCoordinate(map->convertPointToCoordinate({150, 200 + 5000}, map.get()));
  map->setNeedsLayout();
  map->layoutIfNeeded();
  EXPECT_FALSE(map->viewForAnnotation(all[0]));
  EXPECT_EQ(map->annotations(), (std::vector<std::shared_ptr<MapServiceAnnotation>>{all[0]}));
}

// Overlays are listed by level, those above roads before those above labels, and by index within a
// level. The two circles are added without a level and land above labels.
TEST_F(MapServiceMapViewTest, OverlaysKeepLevelsAndIndexesWithTheDelegatesRenderers) {
  auto c1 = MapServiceCircle::circleWithCenterCoordinate({39.9, 116.4}, 100);
  auto c2 = MapServiceCircle::circleWithCenterCoordinate({39.9, 116.5}, 200);
  CLLocationCoordinate2D path[] = {{39.9, 116.4}, {39.95, 116.45}};
  auto line = MapServicePolyline::polylineWithCoordinates(path, 2);
  map->addOverlay(c1);
  // Index 0 puts c2 ahead of c1, although it was added later.
  map->insertOverlay(c2, 0);
  map->addOverlay(line, MapServiceOverlayLevelAboveRoads);
  // Adding an overlay again neither duplicates it nor moves it to another place.
  map->addOverlay(c1);  // already there
  EXPECT_EQ(map->overlays(), (std::vector<std::shared_ptr<MapServiceOverlay>>{line, c2, c1}));
  EXPECT_EQ(map->overlaysInLevel(MapServiceOverlayLevelAboveLabels).size(), 2u);
  ASSERT_TRUE(map->rendererForOverlay(c1));
  EXPECT_EQ(map->rendererForOverlay(c1)->overlay(), c1);
  // The recorder answers null for a plain polyline; the overlay then stays in the list without a
  // renderer.
  EXPECT_FALSE(map->rendererForOverlay(line));
  map->removeOverlay(c2);
  EXPECT_EQ(map->overlays(), (std::vector<std::shared_ptr<MapServiceOverlay>>{line, c1}));
  EXPECT_FALSE(map->rendererForOverlay(c2));
}

// Checks colours in a rendered picture. The ground overlay lies south-west of the centre and the
// line north of it, so neither covers the other's sample points.
TEST_F(MapServiceMapViewTest, GroundOverlaysDrawTheirPictureAndMultiStyleLinesTheirColours) {
  const auto pixel = [](const CGImage& image, CGPoint p) {
    // Four bytes per pixel in the order red, green, blue, alpha, row after row. Fractions of a
    // point are cut off, and this works on points because the picture is rendered at scale 1.
    const size_t at = (static_cast<size_t>(p.y) * static_cast<size_t>(image.width()) + static_cast<size_t>(p.x)) * 4;
    return std::vector<int>{image.pixels()[at], image.pixels()[at + 1], image.pixels()[at + 2], image.pixels()[at + 3]};
  };
  // A known opaque background is needed to predict the half-transparent result.
  map->setBackgroundColor(UIColor::whiteColor());
  const CLLocationCoordinate2D c = map->centerCoordinate();
  UIGraphicsBeginImageContextWithOptions({4, 4}, false, 1);
  UIGraphicsGetCurrentContext()->fillRect({0, 0, 4, 4}, {0, 1, 0, 1});
  auto green = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  ASSERT_TRUE(green);
  // The corners are south-west and north-east, so the picture's north-east corner is the map's
  // centre and the sample 0.005 degrees inside is its middle. There red and blue are 255 × 0.5 =
  // 127.5, stored as 127, and green stays 255.
  map->addOverlay(MapServiceGroundOverlay::groundOverlayWithBounds({c.latitude - 0.01, c.longitude - 0.01},
                                                                   {c.latitude, c.longitude}, green));
  // Three points going east: the first stretch takes style 0, the second style 1.
  auto line = MapServiceMultiPolyline::polylineWithCoordinates(
      {{c.latitude + 0.01, c.longitude}, {c.latitude + 0.01, c.longitude + 0.005}, {c.latitude + 0.01, c.longitude + 0.01}},
      {0, 1});
  map->addOverlay(line);
  EXPECT_EQ(line->styleOfStretch(0), 0u);
  EXPECT_EQ(line->styleOfStretch(1), 1u);
  const auto shot = UIViewRenderer::renderView(*map, 1);
  ASSERT_TRUE(shot);
  const auto at = [&](double lat, double lon) { return map->convertCoordinateToPoint({lat, lon}, nullptr); };
  // Green at half alpha over white.
  EXPECT_EQ(pixel(*shot, at(c.latitude - 0.005, c.longitude - 0.005)), (std::vector<int>{127, 255, 127, 255}));
  // Each sample is the middle of a stretch 0.005 degrees long, away from the joint where the
  // colours meet. The line is 4 points wide, so the sampled pixel is fully covered and shows the
  // pure colour.
  EXPECT_EQ(pixel(*shot, at(c.latitude + 0.01, c.longitude + 0.0025)), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*shot, at(c.latitude + 0.01, c.longitude + 0.0075)), (std::vector<int>{0, 0, 255, 255}));
}

// A view keeps its identifier's text whatever becomes of the text it was made with.
TEST(MapServiceAnnotationViewIdentifierTest, ViewsKeepTheirOwnIdentifier) {
  std::string text = "marker-view-of-a-long-identifier";
  auto first = MapServiceAnnotationView::initWithAnnotation(nullptr, text);
  // The variable is reused and later cleared while the earlier views are alive; a view that only
  // referred to it would now read "flag" or nothing.
  text = "flag";
  auto second = MapServiceAnnotationView::initWithAnnotation(nullptr, text);
  text.clear();
  auto third = MapServiceAnnotationView::initWithAnnotation(nullptr, "marker-view-of-a-long-identifier");
  EXPECT_EQ(first->reuseIdentifier(), "marker-view-of-a-long-identifier");
  EXPECT_EQ(second->reuseIdentifier(), "flag");
  // Two views made from separate strings with equal text must have equal identifiers.
  EXPECT_EQ(third->reuseIdentifier(), first->reuseIdentifier());
}
