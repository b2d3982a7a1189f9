// The marker quadtree: insertion order and splits, range visits, the map rectangle's box,
// and a chain of many markers at one coordinate built, visited and freed without recursion.
#include "plugins/location/VNQuadTree.h"

#include <gtest/gtest.h>

#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/location/MKGeometry.h"
#include "plugins/location/VNAMapMarker.h"

namespace {
// The tree's x axis is latitude and its y axis longitude, so the pair goes into the coordinate
// unswapped.
std::shared_ptr<VNAMapMarker> markerAt(double x, double y, const std::string& title = {}) {
  auto m = std::make_shared<VNAMapMarker>();
  m->setCoordinate({x, y});
  m->setTitle(title);
  return m;
}

// The tree's shape: per node in preorder its count and whether it split.
std::string shapeOf(const VNQuadTreeNode* root) {
  // The walk uses its own stack, so a chain hundreds of nodes deep costs no call depth. Children
  // are pushed last first, which makes south-west come off first. A full root with one point in
  // each child reads "4+1.1.1.1.". As a "+" is followed by exactly four subtrees, two equal
  // strings mean the same shape and counts.
  std::string shape;
  std::vector<const VNQuadTreeNode*> pending{root};
  while (!pending.empty()) {
    const VNQuadTreeNode* n = pending.back();
    pending.pop_back();
    shape += std::to_string(n->count) + (n->southWest ? "+" : ".");
    if (n->southWest)
      for (const VNQuadTreeNode* c : {n->northEast, n->southEast, n->northWest, n->southWest}) pending.push_back(c);
  }
  return shape;
}

std::string visitAll(const VNQuadTreeNode* root, BoundingBox range) {
  // Titles are joined with no separator. Tests whose titles differ in length must end each with
  // one, or "1" then "23" would read like "12" then "3".
  std::string order;
  VNQuadTreeVisitRange(root, range, [&](const VNQuadTreeNodeData& p) { order += p.data->title(); });
  return order;
}
}  // namespace

TEST(VNQuadTreeTest, PointsFillTheNodeThenItsChildrenAndAreVisitedNodeByNode) {
  VNQuadTreeNode* root = VNQuadTreeNodeCreate({0, 0, 10, 10}, 4);
  // With room for four, a to d stay in the root and the other four go down. The point h is
  // inserted last but visited right after d, because it lands in the south-west child and that
  // child is visited first.
  const std::vector<std::tuple<double, double, std::string>> points = {
      {1, 1, "a"}, {1, 2, "b"}, {2, 1, "c"}, {2, 2, "d"}, {8, 2, "e"}, {2, 8, "f"}, {8, 8, "g"}, {5, 5, "h"}};
  for (const auto& [x, y, name] : points) EXPECT_TRUE(VNQuadTreeNodeInsert(root, {x, y, markerAt(x, y, name)}));
  // Latitude 11 is outside the root's box, so the insert reports failure and the visits below must
  // not meet this marker.
  EXPECT_FALSE(VNQuadTreeNodeInsert(root, {11, 0, markerAt(11, 0)}));

  EXPECT_EQ(root->count, 4);
  ASSERT_TRUE(root->southWest && root->northWest && root->southEast && root->northEast);
  // (5, 5) lies on both dividing lines: the first child in offering order takes it.
  EXPECT_EQ(root->southWest->count, 1);
  EXPECT_EQ(root->southWest->points[0].data->title(), "h");
  EXPECT_EQ(visitAll(root, {0, 0, 10, 10}), "abcdhefg");
  // Touching the range's edge counts; the children's boxes are closed too.
  EXPECT_EQ(visitAll(root, {2, 2, 5, 5}), "dh");
  EXPECT_EQ(visitAll(root, {8, 8, 9, 9}), "g");
  EXPECT_EQ(visitAll(root, {20, 20, 30, 30}), "");
  VNQuadTreeNodeFree(root);
}

TEST(VNQuadTreeTest, MarkersMakeRecordsWithTheirBoxAndTheTreeHoldsThemUntilFreed) {
  std::vector<std::shared_ptr<VNAMapMarker>> markers = {markerAt(3, 4), markerAt(-1, 9), markerAt(2, -5)};
  std::vector<VNQuadTreeNodeData> data(markers.size());
  const BoundingBox box = VNQuadTreeDataFromMarkers(markers, data.data());
  EXPECT_EQ(box.minX, -1);
  EXPECT_EQ(box.maxX, 3);
  EXPECT_EQ(box.minY, -5);
  EXPECT_EQ(box.maxY, 9);
  EXPECT_EQ(data[1].x, -1);
  EXPECT_EQ(data[1].y, 9);
  std::vector<std::shared_ptr<VNAMapMarker>> withGap = {nullptr, markerAt(5, 5)};
  std::vector<VNQuadTreeNodeData> gap(2);
  const BoundingBox around = VNQuadTreeDataFromMarkers(withGap, gap.data());
  EXPECT_EQ(around.minX, 5);  // a missing marker holds no place
  EXPECT_FALSE(gap[0].data);
  // The record without a marker is still passed in and counted in the 2, so building and freeing
  // must cope with it.
  VNQuadTreeNodeFree(VNQuadTreeBuild(gap.data(), 2, around, 4));
  // The weak reference watches the first marker without keeping it alive. Once both local lists
  // are cleared, only the tree can still own it, so it must outlive them and go exactly when the
  // tree is freed.
  std::weak_ptr<VNAMapMarker> weak = markers[0];
  VNQuadTreeNode* root = VNQuadTreeBuild(data.data(), 3, box, 4);
  markers.clear();
  data.clear();
  EXPECT_FALSE(weak.expired());
  VNQuadTreeNodeFree(root);
  EXPECT_TRUE(weak.expired());
}

TEST(VNQuadTreeTest, AMapRectangleCoversSouthWestToNorthEast) {
  const MKMapPoint origin = MKMapPointForCoordinate({40, 116});
  const MKMapPoint far = MKMapPointForCoordinate({39, 117});
  // Map points grow southwards in y, so the origin is the north-west corner and the height is
  // positive although latitude falls from 40 to 39. The box has to turn that round: its lowest
  // latitude comes from the rectangle's far edge.
  const BoundingBox box = BoundingBoxFromMapRect({origin, far.x - origin.x, far.y - origin.y});
  EXPECT_NEAR(box.minX, 39, 1e-9);
  EXPECT_NEAR(box.minY, 116, 1e-9);
  EXPECT_NEAR(box.maxX, 40, 1e-9);
  EXPECT_NEAR(box.maxY, 117, 1e-9);
}

TEST(VNQuadTreeTest, ManyMarkersAtOneCoordinateChainFourPerNodeWithoutDeepRecursion) {
  constexpr int kCount = 100000;
  std::vector<VNQuadTreeNodeData> data;
  auto shared = markerAt(39.9, 116.4);
  for (int i = 0; i < kCount; ++i) data.push_back({39.9, 116.4, shared});
  // A box of zero size cannot be split into smaller ones: its children all have the same box, so
  // the first, south-west, takes whatever the node has no room for.
  VNQuadTreeNode* root = VNQuadTreeBuild(data.data(), kCount, {39.9, 116.4, 39.9, 116.4}, 4);
  int depth = 0;
  for (const VNQuadTreeNode* n = root; n; n = n->southWest) {
    EXPECT_EQ(n->count, 4);
    // A split makes all four children, so the siblings along the chain exist but stay empty.
    if (n->northWest) {
      EXPECT_EQ(n->northWest->count, 0);
    }
    ++depth;
  }
  // Four markers per node give 100000 / 4 = 25000 levels. The last node is exactly full and has no
  // children, which ends the loop.
  EXPECT_EQ(depth, kCount / 4);
  int visited = 0;
  VNQuadTreeVisitRange(root, {39, 116, 40, 117}, [&](const VNQuadTreeNodeData&) { ++visited; });
  EXPECT_EQ(visited, kCount);
  VNQuadTreeNodeFree(root);
  // The records in data are still alive here, so a count of one demands that the build moved the
  // markers out of them and that freeing the tree released the rest.
  EXPECT_EQ(shared.use_count(), 1);
}

TEST(VNQuadTreeTest, OneCoordinateAmongOthersStillChainsBelowItsSmallestBox) {
  std::vector<VNQuadTreeNodeData> data;
  data.push_back({0, 0, markerAt(0, 0, "o")});
  // (1, 1) is the box's far corner, so these points keep going north-east into ever smaller boxes
  // until halving no longer shrinks them. The root is full after o and three of them, which sends
  // q down to the south-west child.
  for (int i = 0; i < 2000; ++i) data.push_back({1, 1, markerAt(1, 1, "p")});
  data.push_back({0.5, 0.25, markerAt(0.5, 0.25, "q")});
  VNQuadTreeNode* root = VNQuadTreeBuild(data.data(), static_cast<int64_t>(data.size()), {0, 0, 1, 1}, 4);
  std::string order = visitAll(root, {0, 0, 1, 1});
  EXPECT_EQ(order.size(), 2002u);
  EXPECT_EQ(std::count(order.begin(), order.end(), 'p'), 2000);
  // The small range must find q alone, without picking up the long chain beside it.
  EXPECT_EQ(visitAll(root, {0.4, 0.2, 0.6, 0.3}), "q");
  VNQuadTreeNodeFree(root);
}

TEST(VNQuadTreeTest, TheBuildGivesTheTreeThatInsertsOneByOneGive) {
  // Many markers at the box's corner, where halving soon stops shrinking the boxes, among
  // others spread over the box.
  std::vector<VNQuadTreeNodeData> data, copy;
  // Two of three markers, 2000 in all, sit on the corner. The rest are scattered repeatably by the
  // multipliers, with offsets below the full width, so they stay inside the box. The products fit
  // an int at 3000 markers, but i * 104729 would overflow a little above 20000.
  for (int i = 0; i < 3000; ++i) {
    const bool corner = i % 3 != 0;
    const double x = corner ? 40.1 : 39.9 + 0.2 * ((i * 7919) % 1000) / 1000.0;
    const double y = corner ? 116.7 : 116.3 + 0.4 * ((i * 104729) % 1000) / 1000.0;
    data.push_back({x, y, markerAt(x, y, std::to_string(i) + ",")});
  }
  // The copy is taken before the build, which may empty the records it is given; the one-by-one
  // inserts need them whole.
  copy = data;
  const BoundingBox box{39.9, 116.3, 40.1, 116.7};
  VNQuadTreeNode* built = VNQuadTreeBuild(data.data(), static_cast<int64_t>(data.size()), box, 4);
  VNQuadTreeNode* plain = VNQuadTreeNodeCreate(box, 4);
  for (auto& d : copy) VNQuadTreeNodeInsert(plain, d);
  EXPECT_EQ(visitAll(built, box), visitAll(plain, box));
  EXPECT_EQ(shapeOf(built), shapeOf(plain));
  // Later inserts, at the chain's coordinate and elsewhere, find the same places in both.
  for (int i = 0; i < 40; ++i) {
    // Odd turns add to the corner's chain and even ones to latitudes 39.95 to 39.988 in the
    // middle, so both the deep and the shallow parts of the built tree have to accept inserts.
    const double x = i % 2 ? 40.1 : 39.95 + i / 1000.0, y = i % 2 ? 116.7 : 116.5;
    EXPECT_TRUE(VNQuadTreeNodeInsert(built, {x, y, markerAt(x, y, "late" + std::to_string(i) + ",")}));
    EXPECT_TRUE(VNQuadTreeNodeInsert(plain, {x, y, markerAt(x, y, "late" + std::to_string(i) + ",")}));
  }
  EXPECT_EQ(visitAll(built, box), visitAll(plain, box));
  EXPECT_EQ(shapeOf(built), shapeOf(plain));
  // Some 2000 corner points at four per node need about 500 levels, so the bound of 400 leaves
  // slack for nodes shared with scattered points.
  int depth = 0;
  for (const VNQuadTreeNode* n = built; n; n = n->northEast ? n->northEast : n->southWest) ++depth;
  EXPECT_GT(depth, 400);  // the corner's chain, four per node
  VNQuadTreeNodeFree(built);
  VNQuadTreeNodeFree(plain);
}
