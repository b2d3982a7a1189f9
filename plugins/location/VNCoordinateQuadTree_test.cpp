// Marker clustering: cluster ids, the default look and equality, greedy clustering by
// distance in a rectangle, and the fast lookup against the plain scan of every cluster.
#include "plugins/location/VNCoordinateQuadTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/location/MKGeometry.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNMapMarkerModel.h"
#include "plugins/location/VNQuadTree.h"

namespace {
constexpr double kMetresPerDegree = kCLLocationEarthRadius * 3.141592653589793 / 180;

std::shared_ptr<VNAMapMarker> marker(double latitude, double longitude) {
  auto m = std::make_shared<VNAMapMarker>();
  m->setCoordinate({latitude, longitude});
  return m;
}

// The flat-map rectangle from a north-west corner to a south-east one.
MapServiceMapRect rectOf(CLLocationCoordinate2D northWest, CLLocationCoordinate2D southEast) {
  const MKMapPoint a = MKMapPointForCoordinate(northWest), b = MKMapPointForCoordinate(southEast);
  return {a, b.x - a.x, b.y - a.y};
}

const MapServiceMapRect kWorld = rectOf({85, -180}, {-85, 180});

// The clustering as the plain loop over every cluster made so far. A centre moves by the step
// (n × centre + point) / (n + 1), or with `exactMeans` is the mean of the members' coordinates
// rounded once (summed in quad precision, exact for these).
VNCoordinateQuadTree::Clusters plainClusters(const std::vector<std::shared_ptr<VNAMapMarker>>& markers,
                                             double distance, bool exactMeans = false) {
  VNCoordinateQuadTree::Clusters clusters;
  std::vector<std::pair<__float128, __float128>> sums;
  for (const auto& m : markers) {
    const CLLocationCoordinate2D c = m->coordinate();
    auto found = VNCoordinateQuadTree::getClusterForAnnotation(m, clusters, distance);
    if (!found) {
      auto cluster = VNClusterAnnotation::initWithCoordinate(c, 1);
      cluster->markers().push_back(m);
      clusters.push_back(cluster);
      sums.emplace_back(c.latitude, c.longitude);
      continue;
    }
    const double n = static_cast<double>(found->count());
    const CLLocationCoordinate2D old = found->coordinate();
    found->setCount(found->count() + 1);
    auto& sum = sums[static_cast<size_t>(std::find(clusters.begin(), clusters.end(), found) - clusters.begin())];
    sum.first += c.latitude;
    sum.second += c.longitude;
    if (exactMeans)
      found->setCoordinate({static_cast<double>(sum.first / (n + 1)), static_cast<double>(sum.second / (n + 1))});
    else
      found->setCoordinate({(n * old.latitude + c.latitude) / (n + 1), (n * old.longitude + c.longitude) / (n + 1)});
    found->markers().push_back(m);
  }
  return clusters;
}

// Clusters as "count@lat,lon[member indices]" in order, to compare whole answers.
std::string describe(const VNCoordinateQuadTree::Clusters& clusters,
                     const std::vector<std::shared_ptr<VNAMapMarker>>& markers) {
  std::string text;
  for (const auto& c : clusters) {
    text += std::to_string(c->count()) + "@" + c->equalityKey() + "[";
    for (const auto& m : c->markers())
      text += std::to_string(std::find(markers.begin(), markers.end(), m) - markers.begin()) + " ";
    text += "]\n";
  }
  return text;
}
}  // namespace

// First in this binary: ids start from the process's counter.
TEST(VNClusterAnnotationTest, IdsStartAboveTheProcessCounterAndGrowAcrossMaps) {
  const int64_t first = VNClusterAnnotation::initWithCoordinate({1, 2}, 1)->clusterId();
  EXPECT_GE(first, VNClusterAnnotation::kFirstClusterId + 1);
  EXPECT_LE(first, VNClusterAnnotation::kFirstClusterId + 10);

  VNCoordinateQuadTree mapA, mapB;
  mapA.buildTreeWithMarkers({marker(1, 1), marker(5, 5)});
  mapB.buildTreeWithMarkers({marker(2, 2)});
  int64_t last = first;
  for (int round = 0; round < 3; ++round)
    for (auto* tree : {&mapA, &mapB})
      for (const auto& c : tree->clusteredAnnotationsWithinMapRect(kWorld, 10, 12)) {
        EXPECT_GT(c->clusterId(), last);
        last = c->clusterId();
      }

  std::vector<uint32_t> values = {25, 30};  // steps 6, then 1
  VNClusterAnnotation::setRandomSource([&] {
    const uint32_t v = values.front();
    values.erase(values.begin());
    return v;
  });
  const int64_t a = VNClusterAnnotation::initWithCoordinate({0, 0}, 1)->clusterId();
  const int64_t b = VNClusterAnnotation::initWithCoordinate({0, 0}, 1)->clusterId();
  VNClusterAnnotation::setRandomSource(nullptr);
  EXPECT_EQ(a, last + 6);
  EXPECT_EQ(b, a + 1);
}

TEST(VNClusterAnnotationTest, TheDefaultLookIsACountDisc) {
  auto c = VNClusterAnnotation::initWithCoordinate({39, 116}, 3);
  auto model = c->markerModel();
  ASSERT_TRUE(model && model->labelModel);
  const VNMapLabelModel& label = *model->labelModel;
  EXPECT_EQ(label.content, "3");
  EXPECT_EQ(label.color, UIColor::whiteColor());
  EXPECT_EQ(label.bgColor, UIColor::colorWithCSS("#90A485"));
  EXPECT_EQ(label.textAlign, 1);
  EXPECT_EQ(label.fontSize, 16);
  EXPECT_EQ(label.width, 40);
  EXPECT_EQ(label.height, 40);
  EXPECT_EQ(label.borderRadius, 20);
  EXPECT_EQ(label.alpha, 0.7);
  EXPECT_EQ(model->alpha, 1);
  EXPECT_EQ(model->coordinate.latitude, 39);
  c->setCount(12);
  EXPECT_EQ(label.content, "12");
  EXPECT_EQ(c->count(), 12);
}

TEST(VNClusterAnnotationTest, ClustersAreEqualByTheirTextOfCentreAndCount) {
  auto a = VNClusterAnnotation::initWithCoordinate({39.123456, 116.1}, 3);
  auto b = VNClusterAnnotation::initWithCoordinate({39.123459, 116.1}, 3);
  b->markers().push_back(marker(0, 0));
  EXPECT_EQ(a->equalityKey(), "39.12346116.100003");
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_TRUE(VNClusterAnnotationEqual{}(a, b));
  b->setCount(4);
  EXPECT_FALSE(a->isEqual(*b));
  auto c = VNClusterAnnotation::initWithCoordinate({39.12344, 116.1}, 3);
  EXPECT_FALSE(a->isEqual(*c));
}

TEST(VNCoordinateQuadTreeTest, MarkersJoinTheFirstClusterCloserThanTheDistance) {
  const double step = 40 / kMetresPerDegree;
  const std::vector<std::shared_ptr<VNAMapMarker>> line = {marker(39, 116), marker(39 + step, 116),
                                                           marker(39 + 2 * step, 116)};
  const std::vector<std::shared_ptr<VNAMapMarker>> same(5, marker(30, 120));
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<VNAMapMarker>> markers;
    double distance, zoom;
    std::vector<int64_t> counts;
  };
  const std::vector<Case> cases = {
      {"five at one point", {marker(30, 120), marker(30, 120), marker(30, 120), marker(30, 120), marker(30, 120)},
       0.001, 10, {5}},
      {"40 m apart at 50 m", line, 50, 12, {2, 1}},
      {"exactly the distance apart", {line[0], line[1]}, CLLocationDistanceBetween(line[0]->coordinate(), line[1]->coordinate()), 12, {1, 1}},
      {"distance 0", same, 0, 12, {1, 1, 1, 1, 1}},
      {"zoom 19", same, 1000, 19.0, {1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VNCoordinateQuadTree tree;
    tree.buildTreeWithMarkers(c.markers);
    const auto clusters = tree.clusteredAnnotationsWithinMapRect(kWorld, c.distance, c.zoom);
    std::vector<int64_t> counts;
    for (const auto& cluster : clusters) counts.push_back(cluster->count());
    EXPECT_EQ(counts, c.counts);
  }

  VNCoordinateQuadTree tree;
  tree.buildTreeWithMarkers(line);
  const auto clusters = tree.clusteredAnnotationsWithinMapRect(kWorld, 50, 12);
  ASSERT_EQ(clusters.size(), 2u);
  EXPECT_DOUBLE_EQ(clusters[0]->coordinate().latitude, 39 + step / 2);
  EXPECT_EQ(clusters[0]->markerModel()->coordinate.latitude, 39);  // the model keeps where it began
  EXPECT_EQ(clusters[0]->markers(), (std::vector{line[0], line[1]}));
  EXPECT_EQ(clusters[1]->markers(), (std::vector{line[2]}));
}

TEST(VNCoordinateQuadTreeTest, OnlyMarkersInTheRectangleTakePartItsEdgeIncluded) {
  VNCoordinateQuadTree tree;
  EXPECT_TRUE(tree.clusteredAnnotationsWithinMapRect(kWorld, 50, 12).empty());
  tree.buildTreeWithMarkers({marker(30, 110), marker(10, 100), marker(40, 130)});
  const MapServiceMapRect rect = rectOf({40, 100}, {20, 120});
  const CLLocationCoordinate2D corner = MKCoordinateForMapPoint(rect.origin);
  tree.buildTreeWithMarkers({marker(30, 110), marker(10, 100), marker(corner.latitude, corner.longitude)});
  for (double zoom : {12.0, 19.0}) {
    const auto clusters = tree.clusteredAnnotationsWithinMapRect(rect, 1, zoom);
    ASSERT_EQ(clusters.size(), 2u) << zoom;
    EXPECT_EQ(clusters[0]->coordinate().latitude, 30);
    EXPECT_EQ(clusters[1]->coordinate().longitude, corner.longitude);
  }
  tree.clean();
  EXPECT_TRUE(tree.empty());
  EXPECT_TRUE(tree.getAnnotationsWithoutClusteredInMapRect(rect).empty());
}

TEST(VNCoordinateQuadTreeTest, AHundredThousandMarkersAtOneCoordinateBuildClusterAndFree) {
  auto shared = marker(39.9, 116.4);
  const std::vector<std::shared_ptr<VNAMapMarker>> markers(100000, shared);
  {
    VNCoordinateQuadTree tree;
    tree.buildTreeWithMarkers(markers);
    const auto clusters = tree.clusteredAnnotationsWithinMapRect(kWorld, 60, 10);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0]->count(), 100000);
    // With no distance every one of them, down the whole chain, is a cluster of its own.
    EXPECT_EQ(tree.clusteredAnnotationsWithinMapRect(kWorld, 0, 10).size(), markers.size());
  }
  EXPECT_EQ(shared.use_count(), static_cast<long>(markers.size()) + 1);
}

TEST(VNCoordinateQuadTreeTest, TheFastClusteringGivesThePlainLoopsAnswer) {
  std::mt19937 random(7);
  struct Set {
    const char* name;
    CLLocationCoordinate2D centre;
    double spread;  // degrees
    double distance;
  };
  // A city, a dense hot spot, the far north, across the date line and a whole hemisphere.
  const std::vector<Set> sets = {{"city", {39.9, 116.4}, 0.3, 800},     {"hot spot", {31.2, 121.5}, 0.002, 30},
                                 {"far north", {84, 0}, 1, 20000},       {"date line", {-10, 179.99}, 0.05, 2000},
                                 {"hemisphere", {20, 10}, 60, 900000}};
  for (const auto& s : sets) {
    SCOPED_TRACE(s.name);
    for (int round = 0; round < 3; ++round) {
      std::uniform_real_distribution<double> offset(-s.spread, s.spread);
      std::vector<std::shared_ptr<VNAMapMarker>> markers;
      for (int i = 0; i < 1500; ++i) {
        double lon = s.centre.longitude + offset(random);
        if (lon > 180) lon -= 360;
        markers.push_back(marker(std::clamp(s.centre.latitude + offset(random), -89.9, 89.9), lon));
      }
      // Some markers share coordinates, as pages repeat them.
      for (int i = 0; i < 100; ++i) markers.push_back(marker(markers[i]->coordinate().latitude, markers[i]->coordinate().longitude));
      VNCoordinateQuadTree tree;
      tree.buildTreeWithMarkers(markers);
      const MapServiceMapRect all = rectOf({89.99, -180}, {-89.99, 180});
      const double distance = s.distance * (1 + round);
      std::vector<std::shared_ptr<VNAMapMarker>> visited;
      for (const auto& c : tree.getAnnotationsWithoutClusteredInMapRect(all)) visited.push_back(c->markers()[0]);
      ASSERT_EQ(visited.size(), markers.size());
      const auto fast = tree.clusteredAnnotationsWithinMapRect(all, distance, 10);
      const auto stepped = plainClusters(visited, distance);
      EXPECT_EQ(describe(fast, markers), describe(stepped, markers));
      // The centres are exact means; each step rounds three times, by at most two units in the
      // last place of the largest coordinate all told, and earlier errors shrink by n / (n + 1).
      for (size_t k = 0; k < std::min(fast.size(), stepped.size()); ++k) {
        const double bound = static_cast<double>(fast[k]->count()) * 4 * std::ldexp(180.0, -52);
        EXPECT_NEAR(fast[k]->coordinate().latitude, stepped[k]->coordinate().latitude, bound);
        EXPECT_NEAR(fast[k]->coordinate().longitude, stepped[k]->coordinate().longitude, bound);
      }
    }
  }
}

// Whole subtrees that join one cluster at once against the plain loop over the markers in
// visit order with exact means, in rectangles that cut the points anywhere: counts, centres to
// the last bit and members in order must match. Dense spots, repeated coordinates and a wide spread give
// subtrees that start a cluster, join an earlier one, or must go point by point.
TEST(VNCoordinateQuadTreeTest, SubtreesJoinedWholeGiveThePlainLoopsAnswerToTheBit) {
  std::mt19937 random(23);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto exact = [](const VNCoordinateQuadTree::Clusters& clusters,
                        const std::vector<std::shared_ptr<VNAMapMarker>>& markers) {
    std::string text;
    char centre[80];
    for (const auto& c : clusters) {
      std::snprintf(centre, sizeof centre, "%lld@%a,%a[", static_cast<long long>(c->count()), c->coordinate().latitude,
                    c->coordinate().longitude);
      text += centre;
      EXPECT_EQ(c->memberCount(), c->markers().size());
      for (const auto& m : c->markers())
        text += std::to_string(std::find(markers.begin(), markers.end(), m) - markers.begin()) + " ";
      text += "]\n";
    }
    return text;
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // A few spots of a few metres to a few kilometres across, some points spread wide.
    const CLLocationCoordinate2D centre{-60 + 120 * unit(random), -170 + 340 * unit(random)};
    std::vector<std::shared_ptr<VNAMapMarker>> markers;
    const int spots = 1 + round % 4;
    for (int s = 0; s < spots; ++s) {
      const double size = std::pow(10, -4 + 3 * unit(random));
      const CLLocationCoordinate2D at{centre.latitude + 0.05 * (unit(random) - 0.5),
                                      centre.longitude + 0.05 * (unit(random) - 0.5)};
      const int count = 20 + static_cast<int>(300 * unit(random));
      for (int i = 0; i < count; ++i)
        markers.push_back(marker(at.latitude + size * (unit(random) - 0.5), at.longitude + size * (unit(random) - 0.5)));
    }
    for (int i = 0; i < 100; ++i)
      markers.push_back(marker(centre.latitude + 0.1 * (unit(random) - 0.5), centre.longitude + 0.1 * (unit(random) - 0.5)));
    for (int i = 0; i < 60; ++i) markers.push_back(marker(markers[5]->coordinate().latitude, markers[5]->coordinate().longitude));
    std::shuffle(markers.begin(), markers.end(), random);
    VNCoordinateQuadTree tree;
    tree.buildTreeWithMarkers(markers);
    for (int query = 0; query < 6; ++query) {
      const double distance = std::pow(10, 0.5 + 4 * unit(random));  // 3 m to 30 km
      const double w = 0.12 * unit(random), h = 0.12 * unit(random);
      const CLLocationCoordinate2D nw{centre.latitude + 0.06 - h * unit(random), centre.longitude - 0.06 + w * unit(random)};
      const MapServiceMapRect rect =
          query == 0 ? rectOf({85, -180}, {-85, 180}) : rectOf(nw, {nw.latitude - h, nw.longitude + w});
      // The order of the range visit of the plain tree, made one insert at a time.
      std::vector<VNQuadTreeNodeData> records(markers.size());
      VNQuadTreeNode* plain = VNQuadTreeNodeCreate(VNQuadTreeDataFromMarkers(markers, records.data()), 4);
      for (auto& record : records) VNQuadTreeNodeInsert(plain, std::move(record));
      std::vector<std::shared_ptr<VNAMapMarker>> visited;
      VNQuadTreeVisitRange(plain, BoundingBoxFromMapRect(rect),
                           [&](const VNQuadTreeNodeData& point) { visited.push_back(point.data); });
      VNQuadTreeNodeFree(plain);
      std::vector<std::shared_ptr<VNAMapMarker>> unclustered;
      for (const auto& c : tree.getAnnotationsWithoutClusteredInMapRect(rect)) unclustered.push_back(c->markers()[0]);
      EXPECT_EQ(unclustered, visited);
      EXPECT_EQ(exact(tree.clusteredAnnotationsWithinMapRect(rect, distance, 12), markers),
                exact(plainClusters(visited, distance, true), markers))
          << "distance " << distance;
    }
  }
}
