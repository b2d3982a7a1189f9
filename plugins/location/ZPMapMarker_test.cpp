// Markers of the maps feature in a real page on a map view: their commands, the views the map
// view makes for them, their bubbles, and the click scripts their page receives.
#include "plugins/location/ZPMapMarker.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsImageContext.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewRenderer.h"
#include "plugins/location/ImagePixel.h"
#include "plugins/location/ZPLocation.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMap.h"
#include "plugins/location/ZPMapMarkerView.h"

using json = nlohmann::json;

namespace {
// Draws at scale 1, so a size in points is also the size in pixels. Without a fill the canvas
// stays transparent, which is enough for tests that look at sizes alone.
std::vector<uint8_t> png(double width, double height, std::optional<CGColor> fill = std::nullopt) {
  UIGraphicsBeginImageContextWithOptions({width, height}, false, 1);
  if (fill) UIGraphicsGetCurrentContext()->fillRect({0, 0, width, height}, *fill);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return UIImagePNGRepresentation(*image);
}

// Runs each test on one page, "p1", holding the map view "m1" and the marker "k1", both made
// through the calls a page would make. The marker starts off the map: a test styles it first or
// calls addToMap() first, depending on which path it checks.
class ZPMapMarkerTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    // The privacy state is shared by the whole process, so it is reset here and again after the
    // engine is down; otherwise one test's state would reach the next.
    MapServicePrivacy::shared().reset();
    registerZPLocation(ClassTable::shared());
    startEngine(sampleBundlePath());
    frame = app()->openFrame("p1");
    // The next script uses vexo.maps.__bridge__, so the maps script has to run in the page first.
    ASSERT_TRUE(frame->runScriptFile("_www/js/maps.js"));
    // Listens under the marker's UUID before the marker exists, and keeps just the type of each
    // event, so a test can compare the whole sequence with a short array.
    eval("var got = []; vexo.maps.__bridge__.on('k1', function (r) { got.push(r.type); });");
    call("p1", "Maps", "createObject", {"m1", "mapview", {json::object(), 0, 0, 320, 400}});
    call("p1", "Maps", "createObject", {"k1", "marker", {{{"longitude", 116.4}, {"latitude", 39.9}}}});
    map = std::dynamic_pointer_cast<ZPMAMapView>(plugin()->nativeObjectForKey("m1"));
    marker = std::dynamic_pointer_cast<ZPMapMarker>(plugin()->nativeObjectForKey("k1"));
    // The casts give null when an object is absent or of another class; failing here keeps the
    // test body from running on null pointers.
    ASSERT_TRUE(map && marker);
  }
  // The test's own references go before the engine does, so they do not keep the page, the map
  // view or the marker alive through its teardown.
  void TearDown() override {
    map.reset();
    marker.reset();
    frame.reset();
    PluginEngineFixture::TearDown();
    MapServicePrivacy::shared().reset();
  }
  // A script that yields no value gives JSON null.
  json eval(const std::string& script) { return frame->webEngine().evaluate(script).value.value_or(json()); }
  std::shared_ptr<ZPMap> plugin() { return std::dynamic_pointer_cast<ZPMap>(app()->pluginFor(frame, "Maps")); }
  // Wraps a marker command the way the page sends it: command("hide", {"true"}) becomes the
  // arguments ["k1", ["hide", ["true"]]].
  void command(const std::string& name, json args) { call("p1", "Maps", "updateObject", {"k1", {name, args}}); }
  void addToMap() { call("p1", "Maps", "updateObject", {"m1", {"addOverlay", {"k1"}}}); }
  // Asked afresh on each call, since re-adding the marker can change which view stands for it.
  std::shared_ptr<ZPMapMarkerView> view() {
    return std::dynamic_pointer_cast<ZPMapMarkerView>(map->mapView()->viewForAnnotation(marker));
  }
  // A picture file pages may read, by its page path.
  std::string picture(const std::string& name, double width, double height, std::optional<CGColor> fill = std::nullopt) {
    // Commands take the page path, while the file has to be written to the absolute path behind
    // it; the page path is what the caller gets back.
    const std::string pagePath = "_doc/" + name;
    const auto path = JLPathUtil::absolutePath(pagePath, *app());
    const auto bytes = png(width, height, fill);
    std::ofstream(path.value_or(""), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return pagePath;
  }

  std::shared_ptr<QLRCoreAppFrame> frame;
  std::shared_ptr<ZPMAMapView> map;
  std::shared_ptr<ZPMapMarker> marker;
};
}  // namespace

// The text states whether the marker is to be visible, whichever of the two commands carries it:
// "hide" with "true" leaves it shown, "show" with "no" hides it, and "hide" with "YES" brings it
// back.
TEST_F(ZPMapMarkerTest, ShowAndHideReadTheirTextAndIgnoreOtherValues) {
  addToMap();
  ASSERT_TRUE(view());
  command("hide", {"true"});
  EXPECT_FALSE(marker->hidden());
  // A JSON boolean is not text, so this call leaves the state as it was.
  command("show", {true});
  EXPECT_FALSE(marker->hidden());
  command("show", {"no"});
  EXPECT_TRUE(marker->hidden());
  // The marker's flag has to reach the view it already has, and a hidden view must also stop
  // taking touches.
  EXPECT_TRUE(view()->isHidden());
  EXPECT_FALSE(view()->isUserInteractionEnabled());
  command("hide", {"YES"});
  EXPECT_FALSE(view()->isHidden());
  command("hide", "true");  // no argument array
  command("launch", {"true"});
  EXPECT_FALSE(marker->hidden());
}

TEST_F(ZPMapMarkerTest, TapsOnTheMarkerAndOnItsBubbleCallThePage) {
  // The first argument is the label, the fourth the path of a content picture and the fifth
  // whether the marker is selected.
  command("setBubble", {"Hello", nullptr, nullptr, nullptr, true});
  addToMap();
  runUntilIdle();  // the selected marker opens its bubble on the next turn
  ASSERT_TRUE(view());
  ASSERT_TRUE(view()->calloutView());
  EXPECT_TRUE(view()->isSelected());
  view()->doClickForEvt();
  view()->click(*view()->calloutView());
  // The click scripts are given a turn to reach the page before its array is read.
  runUntilIdle();
  EXPECT_EQ(eval("got"), json({"markerclick", "bubbleclick"}));
  // The bubble above the marker takes taps too.
  const CGRect bubble = view()->calloutView()->frame();
  // The bubble's frame is in the marker view's coordinates, so a negative y means it starts above
  // that view's top edge.
  EXPECT_LT(bubble.origin.y, 0);
  // This point, 2 points in from the bubble's corner, lies outside the marker view's own bounds,
  // so the hit test has to count the bubble in.
  EXPECT_TRUE(view()->pointInside({bubble.origin.x + 2, bubble.origin.y + 2}));
}

TEST_F(ZPMapMarkerTest, SetBubbleThatChangesNothingKeepsTheViewAndAppliesOnlyTheSelection) {
  command("setBubble", {"Label", nullptr, nullptr, nullptr, false});
  addToMap();
  const auto first = view();
  // The baseline for the reuse counts below: the same count means the view was left alone, one
  // more means it went through the pool.
  const auto made = first->TEST_reuseCount();
  // A label that differs in case alone and a picture that does not load both count as no change,
  // so the old label stays. The selection flag is still applied, at once and without another turn.
  command("setBubble", {"LABEL", nullptr, nullptr, "_doc/missing.png", true});
  EXPECT_EQ(view(), first);
  EXPECT_EQ(first->TEST_reuseCount(), made);
  EXPECT_TRUE(first->isSelected());
  EXPECT_EQ(marker->bubble().label, "Label");
  // A new label re-adds the marker: its view is made again (from the pool), and opened again
  // on the next turn with the new text.
  command("setBubble", {"Other", nullptr, nullptr, nullptr, true});
  EXPECT_EQ(view()->TEST_reuseCount(), made + 1);
  runUntilIdle();
  EXPECT_TRUE(view()->isSelected());
  EXPECT_EQ(view()->calloutView()->textView()->text(), "Other");
}

TEST_F(ZPMapMarkerTest, AnimationFramesSizeTheViewByTheLargerFrameInOrder) {
  // The sizes are crossed on purpose: one frame is taller and has the larger area (500 against
  // 100), the other is wider.
  const auto tall = picture("tall.png", 10, 50), wide = picture("wide.png", 20, 5);
  command("setIcons", {{tall, wide, "_doc/missing.png"}, 0.2});
  // The frame that does not load is dropped, leaving two.
  ASSERT_EQ(marker->animationImages().size(), 2u);
  EXPECT_DOUBLE_EQ(marker->duration(), 0.2);
  addToMap();
  view()->layoutIfNeeded();
  // The view takes the size of the wide frame, 20 by 5, and not the 20 by 50 that would hold both.
  EXPECT_EQ(view()->bounds().size.width, 20);
  EXPECT_EQ(view()->bounds().size.height, 5);
  // The duration is per frame while the image view wants the whole cycle: 2 frames of 0.2 make
  // 0.4.
  EXPECT_DOUBLE_EQ(view()->annotationImageView()->animationDuration(), 0.4);
  EXPECT_TRUE(view()->annotationImageView()->isAnimating());
  // No frames: the icon and the label again.
  command("setIcons", {json::array()});
  view()->layoutIfNeeded();
  EXPECT_FALSE(view()->portraitImageView()->isHidden());
}

TEST_F(ZPMapMarkerTest, AnIconThatDoesNotLoadShowsTheRedPinAndTheLabelStandsUnderIt) {
  command("setIcon", {"_doc/missing.png"});
  command("setLabel", {"Pin"});
  addToMap();
  auto v = view();
  // Frames and bounds are settled by layout, so it is forced before they are read.
  v->layoutIfNeeded();
  ASSERT_TRUE(v->portrait());
  EXPECT_EQ(v->portrait()->size().width, 22);  // the kit's red pin
  const CGRect icon = v->portraitImageView()->frame(), label = v->nameLabel()->frame();
  EXPECT_EQ(icon.origin.y, 2);
  // The icon starts at y 2, so its bottom edge is at its height + 2 and the label follows with no
  // gap.
  EXPECT_EQ(label.origin.y, icon.size.height + 2);
  EXPECT_EQ(v->bounds().size.height, label.origin.y + label.size.height + 2);
  // The wider of the two sets the width, with 2 points on either side.
  EXPECT_EQ(v->bounds().size.width, std::max(icon.size.width, label.size.width) + 4);
  // Moving the centre up by half the height puts the bottom edge, not the middle, on the
  // coordinate.
  EXPECT_EQ(v->centerOffset().y, -v->bounds().size.height / 2);
  // A label that is not text empties the name instead of keeping "Pin".
  command("setLabel", {42});
  EXPECT_EQ(v->name(), "");
}

TEST_F(ZPMapMarkerTest, ADataURLPictureTurnsTheBubbleIntoContentMode) {
  const std::string data = "data:image/png;base64," + NSStringEncoding::base64EncodedString(png(30, 20));
  command("setBubble", {"Label", nullptr, nullptr, nullptr, false});
  command("loadImageDataURL", {data});
  addToMap();
  // The bubble was set unselected, so the marker is selected through the map view to open it.
  map->mapView()->selectAnnotation(marker, false);
  auto bubble = view()->calloutView();
  ASSERT_TRUE(bubble);
  EXPECT_TRUE(bubble->userContentImg());
  EXPECT_TRUE(bubble->textView()->isHidden());
  // 8 points left and right of the picture, 4 above and below, no pointer.
  EXPECT_EQ(bubble->bounds().size.width, 46);
  // 20 for the picture and 4 above and below make 28; the width is likewise 30 + 8 + 8 = 46.
  EXPECT_EQ(bubble->bounds().size.height, 28);
  EXPECT_EQ(bubble->iconView()->frame().origin.x, 8);
  // Text that does not decode to a picture leaves the earlier content picture in place.
  command("loadImageDataURL", {"data:image/png;base64,!!!"});
  EXPECT_TRUE(marker->bubble().contentImage);
}

TEST_F(ZPMapMarkerTest, AMarkerMadeByAClosingPageOnNoMapGoesWithIt) {
  // This marker is put on no map view, so the closing of a map view cannot be what drops it.
  call("p1", "Maps", "createObject", {"k2", "marker", {{{"longitude", 1}, {"latitude", 2}}}});
  addToMap();
  // The plugin is fetched while the page is still open, because plugin() finds it through the
  // frame.
  auto maps = plugin();
  map.reset();
  app()->closeFrame("p1");
  EXPECT_FALSE(maps->nativeObjectForKey("k2"));
  EXPECT_FALSE(maps->nativeObjectForKey("k1"));  // it was on the page's map view
}

namespace {
// Alpha 204 of 255 is 0.8; the tolerance of 2 leaves room for rounding in drawing, while the three
// channels must still match exactly.
bool isGreyBody(const ImagePixel& p) {
  return std::abs(p.r - 77) <= 2 && p.r == p.g && p.g == p.b && std::abs(p.a - 204) <= 2;
}
}  // namespace

TEST_F(ZPMapMarkerTest, AMarkerAndItsOpenBubbleDraw) {
  command("setIcon", {picture("icon.png", 20, 20, CGColor{0, 0, 1, 1})});
  command("setLabel", {"Pin"});
  command("setBubble", {"Two\nlines", nullptr, nullptr, nullptr, true});
  addToMap();
  runUntilIdle();
  auto v = view();
  v->layoutIfNeeded();
  auto bubble = v->calloutView();
  ASSERT_TRUE(bubble);
  EXPECT_EQ(bubble->textView()->numberOfLines(), 2);
  // The bubble stands on the marker view's top edge, centred over it.
  EXPECT_EQ(bubble->frame().origin.y + bubble->frame().size.height, 0);
  // Both values are in the marker view's coordinates, where half the width is the middle.
  EXPECT_EQ(bubble->center().x, v->bounds().size.width / 2);

  // At scale 1 the pixel positions below are the same as points in the bubble.
  const auto drawn = UIViewRenderer::renderView(*bubble, 1);
  ASSERT_TRUE(drawn);
  const double w = bubble->bounds().size.width, h = bubble->bounds().size.height;
  EXPECT_TRUE(isGreyBody(pixelAt(*drawn, 3, h / 2)));           // the body, left of the text
  EXPECT_TRUE(isGreyBody(pixelAt(*drawn, w / 2, h - 4)));       // the pointer
  // As low as the pointer but near the left edge: the body has already ended here, so the pixel is
  // clear.
  EXPECT_EQ(pixelAt(*drawn, 2, h - 3).a, 0);                    // beside the pointer
  EXPECT_EQ(pixelAt(*drawn, 0, 0).a, 0);                        // the rounded corner
  // The scan skips 8 points at the sides, 4 at the top and 14 at the bottom, where the pointer is.
  // A red above 200 cannot come from the body, which is near 77.
  bool white = false;                                            // the text
  for (double x = 8; x < w - 8 && !white; ++x)
    for (double y = 4; y < h - 14 && !white; ++y) white = pixelAt(*drawn, x, y).r > 200;
  EXPECT_TRUE(white);

  // From here on the name means the drawn image and hides the fixture's marker.
  const auto marker = UIViewRenderer::renderView(*v, 1);
  ASSERT_TRUE(marker);
  const CGRect icon = v->portraitImageView()->frame(), label = v->nameLabel()->frame();
  // The icon is 20 by 20, so an offset of 10 by 10 is its middle.
  const ImagePixel blue = pixelAt(*marker, icon.origin.x + 10, icon.origin.y + 10);
  EXPECT_EQ(blue.b, 255);
  EXPECT_EQ(blue.r, 0);
  bool ink = false;  // black text under the icon
  for (double x = label.origin.x; x < label.origin.x + label.size.width && !ink; ++x)
    for (double y = label.origin.y; y < label.origin.y + label.size.height && !ink; ++y) {
      const ImagePixel p = pixelAt(*marker, x, y);
      // The alpha test matters: a clear pixel also has a low red and would pass for ink.
      ink = p.a > 200 && p.r < 60;
    }
  EXPECT_TRUE(ink);
  EXPECT_GE(label.origin.y, icon.origin.y + icon.size.height);
}

TEST_F(ZPMapMarkerTest, ABubbleInContentModeShowsOnlyItsPicture) {
  command("setBubble", {"Label", nullptr, nullptr, picture("content.png", 30, 20, CGColor{1, 0, 0, 1}), true});
  addToMap();
  runUntilIdle();
  auto bubble = view()->calloutView();
  ASSERT_TRUE(bubble && bubble->userContentImg());
  const auto drawn = UIViewRenderer::renderView(*bubble, 1);
  ASSERT_TRUE(drawn);
  // In a text bubble x 3 falls on the grey body; here it is in the 8 point margin and must be
  // clear.
  EXPECT_EQ(pixelAt(*drawn, 3, 10).a, 0);  // no body in the margin
  // The picture covers x 8 to 38 and y 4 to 24, so this point is well inside it.
  const ImagePixel red = pixelAt(*drawn, 20, 10);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.a, 255);
}
