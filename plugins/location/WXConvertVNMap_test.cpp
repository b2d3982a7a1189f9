// The map component's converters: markers and their merge, shapes, controls, the geometry
// and image helpers, and the safe collection operations.
#include "plugins/location/WXConvertVNMap.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/graphics/CGImage.h"
#include "platform/pageengine/WXSDKInstance.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "plugins/location/VNCircleModel.h"
#include "plugins/location/VNMapControl.h"
#include "plugins/location/VNMapMarkerModel.h"
#include "plugins/location/VNPolygonModel.h"
#include "plugins/location/VNPolylineModel.h"
#include "plugins/location/VNSafeCollections.h"

using json = nlohmann::json;

namespace {
// An instance whose pixel factor is 0.5: a viewport twice the screen's width.
std::shared_ptr<WXSDKInstance> halfScale() {
  // Taking the screen's own width rather than a fixed number keeps the factor at 0.5 on whatever
  // screen the tests run, so a page length of 100 becomes 50 points everywhere.
  auto instance = std::make_shared<WXSDKInstance>("t");
  instance->setViewportWidth(UIScreen::mainScreen().bounds().size.width * 2);
  return instance;
}

// Points are compared as text, which shows both coordinates in a failure message and ignores
// differences beyond the six decimals std::to_string prints.
std::string point(CGPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
}  // namespace

// Checks one sparse marker first, then a table in which each row names just the fields it is
// about, so that whatever a row leaves out shows its default.
TEST(WXConvertVNMapTest, MarkersConvertWithTheirDefaults) {
  auto i = halfScale();
  // The zIndex 2.9 is cut to 2, and an anchor naming x alone replaces x while y keeps its default
  // of 1.
  auto m = WXConvertVNMap::Marker({{"id", 7}, {"latitude", 1}, {"longitude", 2}, {"zIndex", 2.9}, {"anchor", {{"x", 0}}}}, i);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->_id, 7);
  EXPECT_EQ(m->zIndex, 2);
  EXPECT_EQ(point(m->anchor), point({0, 1}));
  EXPECT_EQ(m->alpha, 1);
  EXPECT_EQ(m->coordinate.latitude, 1);
  EXPECT_EQ(m->coordinate.longitude, 2);
  // Parts the page does not name stay none instead of becoming empty objects or empty strings.
  EXPECT_FALSE(m->title || m->iconPath || m->callout || m->labelModel || m->customCallout);

  // The check returns void because ASSERT_TRUE inside a lambda expands to a plain return; it
  // leaves that check alone and the loop goes on with the next row.
  struct Case {
    json marker;
    std::function<void(const VNMapMarkerModel&)> check;
  };
  // Truncation goes towards zero, so zIndex -1.5 gives -1, not -2. An anchor given as an array is
  // ignored and leaves (0.5, 1). Pixel lengths may be numbers or text: 100 gives 50 and "40px"
  // gives 20.
  const std::vector<Case> cases = {
      {{{"zIndex", -1.5}}, [](const auto& m) { EXPECT_EQ(m.zIndex, -1); }},
      {{{"anchor", json::array({0, 0})}}, [](const auto& m) { EXPECT_EQ(point(m.anchor), point({0.5, 1})); }},
      {{{"anchor", {{"y", 0.25}}}}, [](const auto& m) { EXPECT_EQ(point(m.anchor), point({0.5, 0.25})); }},
      {{{"width", 100}, {"height", "40px"}}, [](const auto& m) { EXPECT_EQ(m.width, 50); EXPECT_EQ(m.height, 20); }},
      {{{"rotate", 45.7}, {"alpha", 0.5}, {"joinCluster", 1}},
       [](const auto& m) { EXPECT_EQ(m.rotate, 45); EXPECT_EQ(m.alpha, 0.5); EXPECT_TRUE(m.joinCluster); }},
      {{{"title", 12}, {"iconPath", "/a.png"}, {"ariaLabel", "pin"}},
       [](const auto& m) { EXPECT_EQ(m.title, "12"); EXPECT_EQ(m.iconPath, "/a.png"); EXPECT_EQ(m.ariaLabel, "pin"); }},
      {{{"callout", {{"content", "hi"}, {"textAlign", "left"}, {"borderWidth", 4}, {"padding", 6}, {"anchorX", 7}}},
        {"customCallout", "not a dictionary"}},
       [](const auto& m) {
         ASSERT_TRUE(m.callout);
         // A customCallout that is no dictionary is dropped and does not suppress the ordinary
         // callout beside it.
         EXPECT_FALSE(m.customCallout);
         EXPECT_EQ(m.callout->content, "hi");
         // Alignment is held as a number: "left" is 0 and "center" is 1. The rows below show that
         // an unknown word or a non-text value also gives 1.
         EXPECT_EQ(m.callout->textAlign, 0);
         EXPECT_EQ(m.callout->borderWidth, 2);  // px
         EXPECT_EQ(m.callout->padding, 6);      // number
         EXPECT_EQ(m.callout->anchorX, 3);      // px, truncated
         // From here on the fields are ones the row did not name, so these are the callout's
         // defaults.
         EXPECT_EQ(m.callout->fontSize, 14);
         EXPECT_EQ(m.callout->display, "BYCLICK");
         EXPECT_EQ(m.callout->color, UIColor::blackColor());
         EXPECT_EQ(m.callout->bgColor, UIColor::whiteColor());
         EXPECT_EQ(m.callout->borderColor, UIColor::whiteColor());
       }},
      {{{"callout", {{"textAlign", "center"}}}}, [](const auto& m) { EXPECT_EQ(m.callout->textAlign, 1); }},
      {{{"callout", {{"textAlign", "justify"}}}}, [](const auto& m) { EXPECT_EQ(m.callout->textAlign, 1); }},
      {{{"callout", {{"textAlign", 2}}}}, [](const auto& m) { EXPECT_EQ(m.callout->textAlign, 1); }},
      {{{"callout", {{"content", "no"}}}, {"customCallout", {{"display", "ALWAYS"}, {"anchorY", 9}}}},
       [](const auto& m) {
         // When both kinds are given as dictionaries the custom callout wins and the ordinary one
         // is not made at all.
         EXPECT_FALSE(m.callout);
         ASSERT_TRUE(m.customCallout);
         EXPECT_EQ(m.customCallout->display, "ALWAYS");
         // The pixel value 9 scales to 4.5 and is then truncated to 4.
         EXPECT_EQ(m.customCallout->anchorY, 4);
       }},
      {{{"label", {{"content", "L"}, {"borderRadius", 8}, {"padding", 2}, {"anchorX", 5}}}},
       [](const auto& m) {
         ASSERT_TRUE(m.labelModel);
         EXPECT_EQ(m.labelModel->content, "L");
         // The label has defaults of its own: font size 16 where the callout has 14, and a clear
         // background where the callout has white.
         EXPECT_EQ(m.labelModel->fontSize, 16);
         EXPECT_EQ(m.labelModel->borderRadius, 4);  // px, unlike the callout's
         EXPECT_EQ(m.labelModel->padding, 1);
         // A label's anchor keeps its fraction, 5 giving 2.5, while a callout's anchor is cut to a
         // whole number.
         EXPECT_EQ(m.labelModel->anchorX, 2.5);
         EXPECT_EQ(m.labelModel->textAlign, 1);
         EXPECT_EQ(m.labelModel->bgColor, UIColor::clearColor());
         EXPECT_EQ(m.labelModel->alpha, 1);
       }},
  };
  for (const auto& c : cases) {
    // The table is const, so the coordinates are added to a copy; without both of them Marker
    // would answer none and no check could run.
    json marker = c.marker;
    marker["latitude"] = 1;
    marker["longitude"] = 2;
    auto made = WXConvertVNMap::Marker(marker, i);
    ASSERT_TRUE(made) << marker;
    // The checks run inside lambdas whose line alone may not tell which input failed, so the trace
    // adds the marker's JSON to their messages.
    SCOPED_TRACE(marker.dump());
    c.check(*made);
  }
  // Either coordinate alone is not enough to make a marker.
  EXPECT_FALSE(WXConvertVNMap::Marker({{"latitude", 1}}, i));
  EXPECT_FALSE(WXConvertVNMap::Marker({{"longitude", 1}}, i));
}

// The updates below run on one marker in sequence, so each block relies on the state the block
// before it left; reordering them changes the expected values.
TEST(WXConvertVNMapTest, AnUpdateMergesIntoTheMarkerInPlace) {
  auto i = halfScale();
  auto m = WXConvertVNMap::Marker({{"id", 1}, {"latitude", 1}, {"longitude", 2}, {"title", "T"}, {"iconPath", "i.png"},
                                   {"width", 20}, {"anchor", {{"x", 0.2}, {"y", 0.3}}},
                                   {"callout", {{"content", "C"}, {"fontSize", 20}}},
                                   {"label", {{"content", "L"}, {"color", "#ff0000"}, {"fontSize", 12}, {"width", 30},
                                              {"height", 10}, {"alpha", 0.5}}}},
                                  i);
  auto same = WXConvertVNMap::updateMarker(m, {{"id", 9}, {"latitude", 5}, {"longitude", 6}}, i);
  // Pointer equality proves that the merge changed the given model and did not answer a copy.
  EXPECT_EQ(same, m);
  EXPECT_EQ(m->_id, 9);
  EXPECT_EQ(m->coordinate.latitude, 5);
  EXPECT_EQ(m->title, "T");
  EXPECT_EQ(m->iconPath, "i.png");
  // The first conversion made 10 from 20. An update without a width must leave that result alone;
  // scaling it a second time would give 5.
  EXPECT_EQ(m->width, 10);
  EXPECT_FLOAT_EQ(m->anchor.x, 0.2f);
  ASSERT_TRUE(m->callout && m->labelModel);
  EXPECT_EQ(m->callout->content, "C");
  // A label's width is a plain number, so 30 stays 30 in spite of the factor of 0.5.
  EXPECT_EQ(m->labelModel->width, 30);

  // No coordinates: nothing changes, the id included.
  WXConvertVNMap::updateMarker(m, {{"id", 3}, {"latitude", 0}}, i);
  // The latitude 0 in that update is present but the longitude is missing, and the check for both
  // comes before any field is written.
  EXPECT_EQ(m->_id, 9);
  // A missing id reads 0; a title that converts to none keeps the old one.
  WXConvertVNMap::updateMarker(m, {{"latitude", 5}, {"longitude", 6}, {"title", nullptr}}, i);
  // Unlike the title, the id is written on every merge that has coordinates, so a page that leaves
  // it out loses the 9 set above.
  EXPECT_EQ(m->_id, 0);
  EXPECT_EQ(m->title, "T");
  // A label update without size and alpha resets them, keeping colour and font size.
  WXConvertVNMap::updateMarker(m, {{"latitude", 5}, {"longitude", 6}, {"label", {{"content", "M"}}}}, i);
  EXPECT_EQ(m->labelModel->content, "M");
  EXPECT_EQ(m->labelModel->width, 0);
  EXPECT_EQ(m->labelModel->height, 0);
  // The value before was 0.5, so 1 here is the default coming back, not a kept value.
  EXPECT_EQ(m->labelModel->alpha, 1);
  EXPECT_EQ(m->labelModel->fontSize, 12);
  EXPECT_EQ(m->labelModel->color, UIColor::colorWithCSS("#ff0000"));
  // A callout update keeps what it does not name.
  WXConvertVNMap::updateMarker(m, {{"latitude", 5}, {"longitude", 6}, {"callout", {{"content", "D"}}}}, i);
  EXPECT_EQ(m->callout->content, "D");
  // The 20 comes from the marker's creation; a callout rebuilt from this update alone would have
  // the default 14.
  EXPECT_EQ(m->callout->fontSize, 20);
}

TEST(WXConvertVNMapTest, ShapesAndControls) {
  auto i = halfScale();
  auto line = WXConvertVNMap::Polyline({{"points", json::array({{{"latitude", 1}, {"longitude", 2}}})},
                                        {"colorList", {"#f00"}}, {"dottedLine", true}, {"borderWidth", 8},
                                        {"level", "abovebuildings"}, {"borderColor", 5}},
                                       i);
  ASSERT_TRUE(line);
  // A line without a width gets 0, while the border width of 8 is a pixel value and becomes 4.
  EXPECT_EQ(line->width, 0);
  EXPECT_EQ(line->borderWidth, 4);
  EXPECT_TRUE(line->dottedLine);
  EXPECT_FALSE(line->arrowLine);
  EXPECT_EQ(line->_colorList, json({"#f00"}));
  // Colours are kept as the page's raw JSON, so even a number passes through the converter
  // unchanged.
  EXPECT_EQ(line->borderColor, json(5));
  EXPECT_EQ(line->level, "abovebuildings");
  // A polyline needs "points" to be an array; other types and a missing key give none.
  EXPECT_FALSE(WXConvertVNMap::Polyline({{"points", "no"}}, i));
  EXPECT_FALSE(WXConvertVNMap::Polyline(json::object(), i));

  auto polygon = WXConvertVNMap::Polygon({{"points", json::array()}, {"strokeWidth", 6}, {"zIndex", -2.5},
                                          {"fillColor", "#00f"}},
                                         i);
  // An empty array of points is enough to make a polygon, since the type is checked and not the
  // length.
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->strokeWidth, 3);
  EXPECT_EQ(polygon->zIndex, -2);
  EXPECT_EQ(polygon->fillColor, json("#00f"));
  EXPECT_FALSE(WXConvertVNMap::Polygon({{"points", 1}}, i));

  // A null longitude counts as present: the circle is made and the value reads 0. The last circle
  // below lacks the key altogether and gives none.
  auto circle = WXConvertVNMap::Circle({{"latitude", 3}, {"longitude", nullptr}, {"strokeWidth", 2}}, i);
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->radius, 0);
  EXPECT_EQ(circle->coord.latitude, 3);
  EXPECT_EQ(circle->coord.longitude, 0);
  EXPECT_EQ(circle->strokeWidth, 1);
  // The radius is used as it is, so 500 is not halved as a pixel length would be.
  EXPECT_EQ(WXConvertVNMap::Circle({{"latitude", 3}, {"longitude", 4}, {"radius", 500}}, i)->radius, 500);
  EXPECT_FALSE(WXConvertVNMap::Circle({{"latitude", 3}}, i));

  auto control = WXConvertVNMap::Control({{"id", 4}, {"iconPath", "c.png"}, {"clickable", true},
                                          {"position", {{"left", 10}, {"top", 20}, {"width", 30}}}},
                                         i);
  ASSERT_TRUE(control && control->position);
  EXPECT_EQ(control->_id, 4);
  EXPECT_TRUE(control->clickable);
  EXPECT_EQ(control->buttonType(), UIButtonType::Custom);
  EXPECT_EQ(control->position->left, 5);
  EXPECT_EQ(control->position->top, 10);
  EXPECT_EQ(control->position->width, 15);
  EXPECT_EQ(control->position->height, 0);
  // A position that is no dictionary still gives a position object, with all four sides 0, so
  // users of a control need not expect a null one.
  auto flat = WXConvertVNMap::Control({{"iconPath", "c.png"}, {"position", "top"}}, i);
  ASSERT_TRUE(flat && flat->position);
  EXPECT_EQ(flat->position->left + flat->position->top + flat->position->width + flat->position->height, 0);
  EXPECT_FALSE(flat->clickable);
  // Without an "iconPath" no control is made, even with a valid position.
  EXPECT_FALSE(WXConvertVNMap::Control({{"position", json::object()}}, i));
}

TEST(WXConvertVNMapTest, GeometryHelpers) {
  EXPECT_EQ(WXConvertVNMap::Padding(json::array({1, 2})), (UIEdgeInsets{1, 2, 0, 0}));
  // A null element reads 0 without shifting the later ones, and a fifth element is ignored.
  EXPECT_EQ(WXConvertVNMap::Padding(json::array({1, nullptr, 3, 4, 5})), (UIEdgeInsets{1, 0, 3, 4}));
  EXPECT_EQ(WXConvertVNMap::Padding("none"), (UIEdgeInsets{0, 0, 0, 0}));
  const CGRect outer{{0, 0}, {100, 100}};
  struct Case {
    CGRect inner;
    CGPoint offset;
  };
  // In the first row the right edge is 82 + 31 = 113, which is 13 beyond 100, so x moves by -13.
  // In the second it is -10 + 120 = 110, so the right side decides and x moves by -10 although the
  // left is out too. Vertically the top decides: -10 gives +10 although the bottom reaches 120.
  for (const auto& c : std::vector<Case>{
           {{{82, 12}, {31, 26}}, {-13, 0}},
           {{{-10, 40}, {120, 10}}, {-10, 0}},  // wider on both sides: the right-hand offset
           {{{-5, -8}, {20, 20}}, {5, 8}},
           {{{10, 90}, {20, 20}}, {0, -10}},
           {{{10, -10}, {20, 130}}, {0, 10}},  // taller on both sides: moved down
           {{{10, 10}, {20, 20}}, {0, 0}},
       })
    EXPECT_EQ(point(WXConvertVNMap::offsetToContainRect(c.inner, outer)), point(c.offset));

  // The longitude comes first in this helper, the reverse of the struct's own order, so swapped
  // arguments would show here.
  auto coordinate = WXConvertVNMap::CLLocationCoordinate2DLongitude(2, 1);
  EXPECT_EQ(coordinate.latitude, 1);
  EXPECT_EQ(coordinate.longitude, 2);
  EXPECT_TRUE(WXConvertVNMap::CLLocationCoordinateEqualToCoordinate({1, 2}, {1, 2}));
  // Equality is exact, with no tolerance: a difference of 0.0000001 degrees already makes two
  // coordinates different.
  EXPECT_FALSE(WXConvertVNMap::CLLocationCoordinateEqualToCoordinate({1, 2}, {1, 2.0000001}));
}

TEST(WXConvertVNMapTest, ImagesResizeAtTheScreensScale) {
  // The bitmap is 8 by 4 pixels at 4 bytes each, so the buffer must hold 128 bytes.
  auto image = UIImage::imageWithCGImage(std::make_shared<CGImage>(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255)));
  EXPECT_FALSE(WXConvertVNMap::resizeWithImage(image, {0, 10}));
  EXPECT_FALSE(WXConvertVNMap::resizeWithImage(nullptr, {10, 10}));
  auto resized = WXConvertVNMap::resizeWithImage(image, {20, 10});
  ASSERT_TRUE(resized);
  // The size is in points, so it equals the requested 20 by 10 whatever the scale; the pixel count
  // is that size times the screen's scale.
  EXPECT_EQ(resized->size().width, 20);
  EXPECT_EQ(resized->size().height, 10);
  EXPECT_EQ(resized->scale(), UIScreen::mainScreen().scale());
}

TEST(VNSafeCollectionsTest, NullCountsAsAbsentAndNothingIsStoredWithoutBothParts) {
  const json dict = {{"a", 1}, {"n", nullptr}};
  EXPECT_EQ(vn_safeObjectForKey(dict, "a"), json(1));
  EXPECT_FALSE(vn_safeObjectForKey(dict, "n"));
  EXPECT_FALSE(vn_safeObjectForKey(dict, "z"));
  // Asking an array for a text key answers none instead of throwing, as nlohmann's own accessors
  // can.
  EXPECT_FALSE(vn_safeObjectForKey(json::array({1}), "a"));
  const json list = {1, nullptr};
  // The explicit size_t picks the index form of the lookup; a bare 0 is also a null pointer
  // constant and could be taken for a text key.
  EXPECT_EQ(vn_safeObjectForKey(list, size_t{0}), json(1));
  EXPECT_FALSE(vn_safeObjectForKey(list, size_t{1}));
  // Index 2 is one past the end of the two elements and reads as absent, just like the null at
  // index 1.
  EXPECT_FALSE(vn_safeObjectForKey(list, size_t{2}));
  json d = json::object();
  vn_safeSetObject(d, std::nullopt, "k");
  vn_safeSetObject(d, json(1), std::nullopt);
  vn_safeSetObject(d, json(2), "k");
  // Of the three calls above only the last had both a value and a key, so a single entry exists.
  EXPECT_EQ(d, json({{"k", 2}}));
  vn_safeRemoveObjectForKey(d, std::nullopt);
  EXPECT_EQ(d.size(), 1u);
  vn_safeRemoveObjectForKey(d, "k");
  EXPECT_TRUE(d.empty());
  json l = json::array();
  vn_safeAddObject(l, std::nullopt);
  vn_safeAddObject(l, json("x"));
  // The absent value added nothing, not even a null placeholder, so the list has one element.
  EXPECT_EQ(l, json({"x"}));
}
