// The kit's moving annotation: an even speed through its key coordinates on the clock, one
// completion per move (finished or cancelled), queued moves, the heading asked while moving,
// and the map view taking the view along, turned as a whole.
#include "platform/kits/mapservice/MapServiceAnimatedAnnotation.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/kits/mapservice/MapServiceAnnotationView.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/ui/UIKitFixture.h"

namespace {
class FixedHeading : public MapServiceAnimatedAnnotation {
 public:
  std::vector<double> asked;
  double movingDirection(double travel) override {
    asked.push_back(travel);
    return 30;
  }
};

class MapServiceAnimatedAnnotationTest : public UIKitFixture {
 protected:
  void advance(double seconds) {
    Clock::advance(seconds);
    runUntilIdle();
  }

  // A 300 x 300 map in the window, its privacy terms shown and agreed to.
  std::shared_ptr<MapServiceMapView> shownMap() {
    MapServicePrivacy::shared().reset();
    MapServiceMapView::updatePrivacyShow(1, 1);
    MapServiceMapView::updatePrivacyAgree(1);
    auto map = MapServiceMapView::initWithFrame({0, 0, 300, 300});
    window()->addSubview(map);
    return map;
  }
};
}  // namespace

TEST_F(MapServiceAnimatedAnnotationTest, MovesAtAnEvenSpeedAndCompletesOnce) {
  auto a = std::make_shared<MapServiceAnimatedAnnotation>();
  a->setCoordinate({0, 0});
  std::vector<bool> completions;
  // 1° north, then 3° further north: a quarter of the way is the first key coordinate.
  a->addMoveAnimationWithKeyCoordinates({{1, 0}, {4, 0}}, 2, "m", [&](bool f) { completions.push_back(f); });
  EXPECT_TRUE(a->isMoving());
  advance(0.5);
  EXPECT_NEAR(a->coordinate().latitude, 1, 0.05);
  EXPECT_NEAR(a->movingHeading(), 0, 1e-9);  // due north
  advance(1.6);
  EXPECT_EQ(a->coordinate().latitude, 4);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_FALSE(a->isMoving());
  advance(1);
  EXPECT_EQ(completions.size(), 1u);
}

TEST_F(MapServiceAnimatedAnnotationTest, CancelledMovesStopWhereTheyAreAndQueuedOnesFollow) {
  auto a = std::make_shared<MapServiceAnimatedAnnotation>();
  std::vector<std::string> heard;
  auto first = a->addMoveAnimationWithKeyCoordinates({{0, 2}}, 1, "a", [&](bool f) { heard.push_back(f ? "a done" : "a cancelled"); });
  a->addMoveAnimationWithKeyCoordinates({{1, 1}}, 1, "b", [&](bool f) { heard.push_back(f ? "b done" : "b cancelled"); });
  EXPECT_EQ(a->allMoveAnimations().size(), 2u);
  advance(0.5);
  first->cancel();
  first->cancel();
  const double stopped = a->coordinate().longitude;
  EXPECT_NEAR(stopped, 1, 0.05);
  EXPECT_EQ(a->allMoveAnimations().size(), 1u);
  advance(1.1);
  EXPECT_EQ(heard, (std::vector<std::string>{"a cancelled", "b done"}));
  EXPECT_EQ(a->coordinate().latitude, 1);
}

TEST_F(MapServiceAnimatedAnnotationTest, TheMapViewTurnsTheWholeViewToTheAnswerdHeading) {
  auto map = shownMap();
  auto a = std::make_shared<FixedHeading>();
  a->setCoordinate(map->centerCoordinate());
  map->addAnnotation(a);
  auto view = map->viewForAnnotation(a);
  ASSERT_TRUE(view);
  const CGPoint before = view->center();
  a->addMoveAnimationWithKeyCoordinates({{map->centerCoordinate().latitude, map->centerCoordinate().longitude + 0.01}},
                                        1, "", nullptr);
  advance(1.1);
  ASSERT_FALSE(a->asked.empty());
  EXPECT_NEAR(a->asked.front(), 90, 0.1);  // travelling east
  EXPECT_GT(view->center().x, before.x);
  EXPECT_EQ(view->transform(), CGAffineTransformMakeRotation(30 * 0.017453292519943295));
  map->removeAnnotation(a);
}

// An annotation moving in from off screen gets its view on the way, turned to its heading;
// moving out again, the view goes back to the pool upright.
TEST_F(MapServiceAnimatedAnnotationTest, AnAnnotationMovingIntoViewGetsItsViewOnTheWay) {
  auto map = shownMap();
  map->setZoomLevel(14, false);
  const auto centre = map->centerCoordinate();
  const auto west = map->convertPointToCoordinate({-600, 150}, map.get());
  const auto east = map->convertPointToCoordinate({900, 150}, map.get());
  auto a = std::make_shared<FixedHeading>();
  a->setCoordinate(west);
  map->addAnnotation(a);
  EXPECT_FALSE(map->viewForAnnotation(a));
  a->addMoveAnimationWithKeyCoordinates({centre}, 1, "", nullptr);
  advance(0.9);  // 750 points in the second: 75 points in
  auto view = map->viewForAnnotation(a);
  ASSERT_TRUE(view);
  EXPECT_NEAR(view->center().x, 75, 13);  // within a step of 1/60 s
  EXPECT_EQ(view->transform(), CGAffineTransformMakeRotation(30 * 0.017453292519943295));
  advance(0.2);
  a->addMoveAnimationWithKeyCoordinates({east}, 1, "", nullptr);
  advance(1.1);
  EXPECT_FALSE(map->viewForAnnotation(a));
  EXPECT_EQ(view->transform(), CGAffineTransformIdentity);
  EXPECT_FALSE(view->superview());
}
