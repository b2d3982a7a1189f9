// The map component's marker views: icons through the engine's image loader, anchor and
// rotation, the drawn bubble and the label (geometry and drawing), selection with "ALWAYS"
// bubbles, hit testing of companions that stick out, taps to the delegate, and a snapshot
// of markers and a default cluster on one map.
#include "plugins/location/VNAnnotationView.h"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/kits/mapservice/MapServiceImages.h"
#include "platform/pageengine/WXImgLoaderDefaultImpl.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsImageContext.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"
#include "plugins/location/VNAMapCircle.h"
#include "plugins/location/VNAMapGroundOverlay.h"
#include "plugins/location/VNAMapMarker.h"
#include "plugins/location/VNAMapPolygon.h"
#include "plugins/location/ImagePixel.h"
#include "plugins/location/VNAMapPolyline.h"
#include "plugins/location/VNAnnotationViewDelegate.h"
#include "plugins/location/VNCircleModel.h"
#include "plugins/location/VNClusterAnnotation.h"
#include "plugins/location/VNMapBubbleDrawing.h"
#include "plugins/location/VNMapCalloutView.h"
#include "plugins/location/VNMapLabel.h"
#include "plugins/location/VNMapMarkerModel.h"
#include "plugins/location/VNPolygonModel.h"
#include "plugins/location/VNPolylineModel.h"

namespace {
// Compares each channel by itself. Callers pass a wider tolerance where a pixel lies on an edge
// and may be blended.
bool near(const ImagePixel& p, int r, int g, int b, int a, int tolerance = 3) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance &&
         std::abs(p.a - a) <= tolerance;
}

// Notes the kind of tap and the marker's title in order of arrival, so one comparison checks
// target, count and order.
class Taps : public VNAnnotationViewDelegate {
 public:
  std::vector<std::string> heard;
  std::optional<Done> annotationCalloutViewTapped(const std::shared_ptr<VNAMapMarker>& a) override {
    heard.push_back("callout " + a->title());
    return done;
  }
  std::optional<Done> annotationLabelTapped(const std::shared_ptr<VNAMapMarker>& a) override {
    heard.push_back("label " + a->title());
    return done;
  }
};

class VNAnnotationViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // Returns each path unchanged, so the loader opens the files that png() writes. The resolver
    // is static and would outlive the test, hence the reset in TearDown.
    WXImgLoaderDefaultImpl::setPagePathResolver([](const std::string& path) { return std::optional(path); });
  }
  void TearDown() override {
    WXImgLoaderDefaultImpl::setPagePathResolver(nullptr);
    UIKitFixture::TearDown();
  }
  std::shared_ptr<VNAMapMarker> marker(std::shared_ptr<VNMapMarkerModel> model) {
    auto m = std::make_shared<VNAMapMarker>();
    // The title is read before the model is moved away on the next line; the other way round would
    // dereference an empty pointer.
    m->setTitle(model->title.value_or(""));
    m->setMarkerModel(std::move(model));
    return m;
  }
  // Builds a view as a map would: real annotation first, since updateInfo does nothing without it,
  // then the window, the model and the position. Running until idle lets the icon's callback
  // arrive, so tests see the final icon.
  std::shared_ptr<VNAnnotationView> viewFor(const std::shared_ptr<VNAMapMarker>& m, CGPoint at = {100, 300}) {
    auto v = VNAnnotationView::initWithAnnotation(m, "marker");
    v->setRealAnnotation(m);
    v->setDelegate(taps);
    window()->addSubview(v);
    v->updateInfo();
    v->setCenter(at);
    runUntilIdle();
    return v;
  }
  std::string png(double width, double height, CGColor fill) {
    // Scale 1 makes a point equal a pixel, so the loaded image's size matches the width and height
    // given here.
    UIGraphicsBeginImageContextWithOptions({width, height}, false, 1);
    UIGraphicsGetCurrentContext()->fillRect({0, 0, width, height}, fill);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // The counter gives every icon its own path, so one test can switch icons without overwriting
    // a file.
    const std::string path = dir.file("icon" + std::to_string(files++) + ".png");
    const auto bytes = UIImagePNGRepresentation(*image);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  Touchscreen& screen() { return Device::current().touchscreen(); }

  std::shared_ptr<Taps> taps = std::make_shared<Taps>();
  TempDir dir;
  int files = 0;
};

std::shared_ptr<VNMapMarkerModel> titled(const std::string& title) {
  auto m = std::make_shared<VNMapMarkerModel>();
  m->title = title;
  return m;
}

// Only the values a bubble needs for legible text are set; tests add border, padding and anchors
// to the model themselves.
std::shared_ptr<VNMapCalloutModel> callout(const std::string& content, const std::string& display) {
  auto c = std::make_shared<VNMapCalloutModel>();
  c->content = content;
  c->display = display;
  c->fontSize = 14;
  c->bgColor = UIColor::whiteColor();
  return c;
}
}  // namespace

// Takes one view through three icons: a file at its own size, a missing file that ends in the pin,
// and a file resized to the model's size. The view is kept, so each step also shows that the
// former icon is replaced.
TEST_F(VNAnnotationViewTest, IconsLoadThroughTheEngineOrFallBackToThePin) {
  auto model = titled("a");
  model->iconPath = png(30, 20, {0, 0, 1, 1});
  auto v = viewFor(marker(model));
  ASSERT_TRUE(v->image());
  EXPECT_EQ(v->image()->size().width, 30);
  EXPECT_EQ(v->bounds().size.height, 20);
  // The default anchor puts the icon's bottom middle on the coordinate.
  EXPECT_EQ(v->centerOffset().x, 0);
  // The icon is 20 high and the default anchor lies at its bottom: -(1 - 0.5) * 20 = -10.
  EXPECT_EQ(v->centerOffset().y, -10);

  model->iconPath = dir.file("missing.png");
  model->width = 40;  // with height 0: the image's own size
  v->updateInfo();
  runUntilIdle();
  EXPECT_EQ(v->image()->size().width, MapServiceImages::imageNamed("red_pin")->size().width);

  model->iconPath = png(10, 10, {1, 0, 0, 1});
  // The width of 40 is still set from the step before, so this height completes the size and the
  // 10 by 10 image is resized.
  model->height = 16;
  model->anchor = {1, 0.5};
  v->updateInfo();
  runUntilIdle();
  EXPECT_EQ(v->image()->size().width, 40);
  EXPECT_EQ(v->image()->size().height, 16);
  // (1 - 0.5) * 40 = 20 across, while an anchor.y of 0.5 leaves the height out of it.
  EXPECT_EQ(v->centerOffset().x, 20);  // a larger anchor.x moves the icon right
  EXPECT_EQ(v->centerOffset().y, 0);
}

TEST_F(VNAnnotationViewTest, TheTurnComesFromRotateEveryTime) {
  auto model = titled("a");
  model->rotate = 90;
  auto v = viewFor(marker(model));
  const CGAffineTransform quarter = v->imageView()->transform();
  // In a rotation matrix b is the sine and a the cosine, so 90 degrees gives 1 and 0, apart from
  // floating-point rounding.
  EXPECT_NEAR(quarter.b, 1, 1e-12);  // clockwise on screen
  EXPECT_NEAR(quarter.a, 0, 1e-12);
  model->rotate = 0;
  v->updateInfo();
  // Exact equality holds because a rotate of 0 sets the identity itself instead of computing a
  // turn.
  EXPECT_EQ(v->imageView()->transform(), CGAffineTransformIdentity);
  // A turn the kit gives the whole view while moving stays.
  v->setTransform(CGAffineTransformMakeRotation(1));
  v->updateInfo();
  // updateInfo turns only the image view, so the transform of the whole view must come through
  // untouched.
  EXPECT_EQ(v->transform(), CGAffineTransformMakeRotation(1));
}

TEST_F(VNAnnotationViewTest, ATitleAloneGivesABubbleWhileSelected) {
  auto v = viewFor(marker(titled("Gate 3")));
  // This call creates the bubble: a title alone is not ALWAYS, so updateInfo had no reason to make
  // one. It starts hidden.
  auto bubble = v->calloutView();
  ASSERT_TRUE(bubble);
  EXPECT_TRUE(bubble->isHidden());
  v->setSelected(true, false);
  EXPECT_FALSE(bubble->isHidden());
  const VNMapBubbleStyle& s = bubble->style();
  EXPECT_EQ(s.fontSize, 14);
  EXPECT_EQ(s.color, UIColor::blackColor());
  EXPECT_EQ(s.bgColor, UIColor::whiteColor());
  EXPECT_EQ(s.borderWidth, 0);
  EXPECT_EQ(bubble->title(), "Gate 3");
  const CGSize text = bubble->titleSize();
  EXPECT_GT(text.width, 20);
  EXPECT_EQ(bubble->bounds().size.width, text.width);
  // The 5 beyond the text is the room for the pointer under the body. With no padding or border,
  // nothing else is added.
  EXPECT_EQ(bubble->bounds().size.height, text.height + 5);
  // Centred over the view, its bottom edge on the view's top.
  EXPECT_DOUBLE_EQ(bubble->center().x, v->bounds().size.width / 2);
  // Without a callout anchorY is 0, so the centre lies half the bubble's height above the view's
  // top edge.
  EXPECT_DOUBLE_EQ(bubble->frame().origin.y + bubble->frame().size.height, 0);
  v->setSelected(false, false);
  EXPECT_TRUE(bubble->isHidden());

  // With neither title nor callout, selecting changes the state alone and no bubble is made.
  auto none = viewFor(marker(std::make_shared<VNMapMarkerModel>()));
  none->setSelected(true, false);
  EXPECT_FALSE(none->calloutView());
  EXPECT_TRUE(none->isSelected());
}

TEST_F(VNAnnotationViewTest, AnAlwaysBubbleShowsAtOnceAndStaysSelected) {
  auto model = titled("t");
  model->callout = callout("Open 9-18", "ALWAYS");
  model->callout->anchorX = 6;
  model->callout->anchorY = -4;
  model->callout->padding = 3;
  model->callout->borderWidth = 2;
  auto v = viewFor(marker(model));
  auto bubble = v->calloutView();
  ASSERT_TRUE(bubble);
  EXPECT_FALSE(bubble->isHidden());
  // The test never selected the view; applying an ALWAYS model did.
  EXPECT_TRUE(v->isSelected());
  EXPECT_EQ(bubble->title(), "Open 9-18");
  EXPECT_DOUBLE_EQ(bubble->center().x, v->bounds().size.width / 2 + 6);
  EXPECT_DOUBLE_EQ(bubble->frame().origin.y + bubble->frame().size.height, -4);
  // Padding 3 and border 2 on both sides make 2 * (3 + 2) = 10, and the text starts 5 in from the
  // left.
  EXPECT_EQ(bubble->bounds().size.width, bubble->titleSize().width + 10);
  EXPECT_EQ(bubble->titleLabel()->frame().origin.x, 5);
  v->setSelected(false, false);  // a tap elsewhere on the map
  EXPECT_TRUE(v->isSelected());
  EXPECT_FALSE(bubble->isHidden());

  // Empty content gives no text to measure, and the bubble then takes a fixed 50 by 50.
  auto empty = titled("");
  empty->callout = callout("", "ALWAYS");
  auto e = viewFor(marker(empty));
  EXPECT_EQ(e->calloutView()->bounds().size.width, 50);
  EXPECT_EQ(e->calloutView()->bounds().size.height, 50);
}

TEST_F(VNAnnotationViewTest, LabelsSizeToTheirTextAndClusterLabelsAreCentred) {
  auto model = titled("a");
  model->labelModel = std::make_shared<VNMapLabelModel>();
  model->labelModel->content = "Cafe";
  model->labelModel->fontSize = 12;
  model->labelModel->width = 80;  // with height 0: sized to the text
  model->labelModel->padding = 2;
  model->labelModel->anchorX = -3;
  model->labelModel->anchorY = 4;
  auto v = viewFor(marker(model));
  auto label = v->label();
  EXPECT_FALSE(label->isHidden());
  // Padding of 2 on each side adds 4 both ways; the width of 80 has no effect while the height is
  // 0.
  EXPECT_EQ(label->bounds().size.width, label->titleSize().width + 4);
  EXPECT_EQ(label->bounds().size.height, label->titleSize().height + 4);
  // A marker's label has its left edge, not its centre, at the view's middle, here moved by
  // anchorX -3.
  EXPECT_EQ(label->frame().origin.x, v->bounds().size.width / 2 - 3);
  EXPECT_EQ(label->frame().origin.y, v->bounds().size.height + 4);
  EXPECT_EQ(label->titleLabel()->frame().origin.x, 2);

  // The cluster is used as it comes, with the label model it made from its count of 7, so this
  // checks the default look.
  auto cluster = VNClusterAnnotation::initWithCoordinate({39, 116}, 7);
  auto c = VNAnnotationView::initWithAnnotation(cluster, "cluster");
  c->setRealAnnotation(cluster);
  window()->addSubview(c);
  c->updateInfo();
  EXPECT_FALSE(c->image());  // no icon for a cluster
  EXPECT_EQ(c->label()->bounds().size.width, 40);
  // The label is 40 wide, so showLabel moves its left edge back by 20 and the middles meet.
  EXPECT_EQ(c->label()->center().x, c->bounds().size.width / 2);
  EXPECT_EQ(c->label()->titleLabel()->text(), "7");
  EXPECT_EQ(c->label()->alpha(), 0.7);
}

TEST_F(VNAnnotationViewTest, BubblesAndLabelsDrawTheirOutlines) {
  auto model = titled("x");
  model->callout = callout("Wide enough bubble", "ALWAYS");
  model->callout->bgColor = UIColor::colorWithRed(0, 0, 1, 1);
  model->callout->borderColor = UIColor::colorWithRed(1, 0, 0, 1);
  model->callout->borderWidth = 2;
  model->callout->borderRadius = 6;
  model->callout->padding = 4;
  auto v = viewFor(marker(model));
  auto bubble = v->calloutView();
  // Rendered at scale 1, so the bubble's points can be used directly as pixel positions.
  const auto shot = UIViewRenderer::renderView(*bubble, 1);
  ASSERT_TRUE(shot);
  const double w = bubble->bounds().size.width, h = bubble->bounds().size.height;
  // From the bottom up: half the border of 2, the pointer's 5, then the other half border.
  const double bodyBottom = h - 1 - 5 - 1;  // B of the outline
  EXPECT_TRUE(near(pixelAt(*shot, 3, h / 2 - 2), 0, 0, 255, 255)) << "the body, inside the border";
  EXPECT_TRUE(near(pixelAt(*shot, 0, h / 2 - 2), 255, 0, 0, 255, 40)) << "the border";
  EXPECT_EQ(pixelAt(*shot, 0, 0).a, 0) << "outside the rounded corner";
  EXPECT_TRUE(near(pixelAt(*shot, w / 2, bodyBottom + 2), 0, 0, 255, 255, 60)) << "the pointer";
  // The pointer reaches 5 to each side of the middle, so 9 away is clear of it even with the
  // border.
  EXPECT_EQ(pixelAt(*shot, w / 2 - 9, bodyBottom + 3).a, 0) << "beside the pointer";
  EXPECT_EQ(pixelAt(*shot, w / 2 - 9, h - 1).a, 0) << "below the body, beside the pointer";

  // The outline as the Part draws it, in 32-bit floats: a corner arc, then the pointer.
  const CGPath path = VNMapBubblePath({101, 41}, 1, 4, true);
  // Stops here on a short path, as the checks below index its elements.
  ASSERT_GE(path.elements.size(), 6u);
  EXPECT_EQ(path.elements[0].points[0].x, 100.5);
  // With height 41, border 1 and radius 4 this is 31: the point on the right side where the lower
  // corner starts.
  EXPECT_EQ(path.elements[0].points[0].y, static_cast<double>(41 - 0.5f - 5 - 0.5f - 4));
  EXPECT_EQ(path.elements[1].type, CGPathElement::Type::Arc);
  // The middle of a 101 wide bubble is 50.5, so the pointer's right end is at 55.5.
  EXPECT_EQ(path.elements[2].points[0].x, static_cast<double>(50.5f + 5));

  auto cluster = VNClusterAnnotation::initWithCoordinate({39, 116}, 12);
  auto label = VNMapLabel::make();
  // The label is drawn without an annotation view, straight from the model that the cluster
  // carries.
  label->setModel(cluster->markerModel()->labelModel);
  const auto disc = UIViewRenderer::renderView(*label, 1);
  ASSERT_TRUE(disc);
  // "#90A485" at the label's alpha of 0.7.
  const ImagePixel top = pixelAt(*disc, 20, 5);
  // The colour channels are expected undimmed; the 0.7 shows only in alpha, where 0.7 * 255 =
  // 178.5, about 179.
  EXPECT_TRUE(near(top, 0x90, 0xA4, 0x85, 179)) << top.r << " " << top.g << " " << top.b << " " << top.a;
  EXPECT_EQ(pixelAt(*disc, 1, 1).a, 0) << "a disc, not a square";
  bool white = false;
  // Searches the middle instead of one fixed pixel, as the digits' exact place depends on the
  // font. The disc's red and blue stay far below 230, so only the text can match.
  for (int x = 12; x < 28 && !white; ++x)
    for (int y = 12; y < 28 && !white; ++y) white = pixelAt(*disc, x, y).r > 230 && pixelAt(*disc, x, y).b > 230;
  EXPECT_TRUE(white) << "the count";
}

TEST_F(VNAnnotationViewTest, CompanionsOutsideTheViewTakeTheirTaps) {
  auto model = titled("k");
  model->callout = callout("Tap me", "ALWAYS");
  model->labelModel = std::make_shared<VNMapLabelModel>();
  model->labelModel->content = "Label";
  model->labelModel->fontSize = 12;
  auto v = viewFor(marker(model));
  auto bubble = v->calloutView();
  auto label = v->label();
  // The companions are subviews, so their centres are already in the view's coordinates and can go
  // straight to hitTest.
  const CGPoint inBubble = bubble->center(), inLabel = label->center();
  EXPECT_LT(inBubble.y, 0);
  EXPECT_GT(inLabel.y, v->bounds().size.height);
  // Both points lie outside the view's bounds, so these hits come from the companion loop.
  EXPECT_EQ(v->hitTest(inBubble), bubble);
  EXPECT_EQ(v->hitTest(inLabel), label);
  EXPECT_EQ(v->hitTest({-500, -500}), nullptr);

  // A tap on the screen runs the whole way: hit test, recognizer, click method, delegate. Idling
  // after each one keeps the two taps apart.
  screen().tap(screenPointOf(*bubble));
  runUntilIdle();
  screen().tap(screenPointOf(*label));
  runUntilIdle();
  EXPECT_EQ(taps->heard, (std::vector<std::string>{"callout k", "label k"}));

  // A hidden companion takes no taps.
  model->callout->display = "BYCLICK";
  v->updateInfo();
  EXPECT_TRUE(bubble->isHidden());
  EXPECT_EQ(v->hitTest(inBubble), nullptr);
  // The label is still visible and still takes the tap, but with no delegate nothing is reported
  // and the count stays at 2.
  v->setDelegate({});
  screen().tap(screenPointOf(*label));
  runUntilIdle();
  EXPECT_EQ(taps->heard.size(), 2u);
}

// Checks by picture what the other tests check by number: bubble, label, turned icon and cluster
// together.
TEST_F(VNAnnotationViewTest, MarkersAndADefaultClusterOnAMap) {
  auto map = std::make_shared<UIView>(CGRect{0, 0, 320, 240});
  map->setBackgroundColor(UIColor::colorWithRed(0.93, 0.93, 0.9, 1));
  window()->addSubview(map);
  auto place = [&](const std::shared_ptr<VNAMapMarker>& m, CGPoint at) {
    auto v = VNAnnotationView::initWithAnnotation(m, "m");
    v->setRealAnnotation(m);
    map->addSubview(v);
    v->updateInfo();
    runUntilIdle();
    // There is no kit map view here to apply the centre offset, so it is added by hand. That must
    // wait until the icon has loaded, as the offset depends on its size.
    v->setCenter({at.x + v->centerOffset().x, at.y + v->centerOffset().y});
    return v;
  };
  auto plain = titled("Title only");
  // This bubble opens only on selection; the ALWAYS one below needs no such call.
  place(marker(plain), {60, 200})->setSelected(true, false);
  auto always = titled("x");
  always->callout = callout("Always open", "ALWAYS");
  always->callout->borderWidth = 1;
  always->callout->borderColor = UIColor::darkGrayColor();
  always->callout->borderRadius = 6;
  always->callout->padding = 4;
  place(marker(always), {100, 110});
  auto labelled = titled("y");
  labelled->labelModel = std::make_shared<VNMapLabelModel>();
  labelled->labelModel->content = "Sized to text";
  labelled->labelModel->fontSize = 12;
  labelled->labelModel->padding = 3;
  labelled->labelModel->borderRadius = 4;
  labelled->labelModel->bgColor = UIColor::whiteColor();
  place(marker(labelled), {200, 60});
  auto turned = titled("z");
  turned->iconPath = png(24, 12, {0.1, 0.4, 0.9, 1});
  // A centred anchor gives an offset of zero, so the icon turns about the very point it marks.
  turned->anchor = {0.5, 0.5};
  turned->rotate = 45;
  place(marker(turned), {250, 180});
  place(VNClusterAnnotation::initWithCoordinate({0, 0}, 25), {170, 160});
  runUntilIdle();
  const auto shot = UIViewRenderer::renderView(*map, 1);
  ASSERT_TRUE(shot);
  // Less than one percent of the picture may differ, which leaves room for small drawing
  // differences but not for a missing or misplaced part.
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/vn-annotation-views.png", 8), 0.01);
}

TEST(VNAMapMarkerTest, AMovingMarkerFacesItsWayOrTheFixedTurn) {
  struct Case {
    bool autoRotate;
    double translateRotate, travel, heading;
  };
  // The rows cover the travel direction winning over a fixed 45, the fixed 45 alone, no fixed
  // turn, and a negative one that counts as none.
  for (const Case& c : std::vector<Case>{{true, 45, 120, 120}, {false, 45, 120, 45}, {false, 0, 120, 0}, {false, -30, 120, 0}}) {
    auto model = std::make_shared<VNMapMarkerModel>();
    model->autoTranslateRotate = c.autoRotate;
    model->translateRotate = c.translateRotate;
    VNAMapMarker marker;
    marker.setMarkerModel(model);
    EXPECT_EQ(marker.movingDirection(c.travel), c.heading) << c.autoRotate << " " << c.translateRotate;
  }
}

// The overlays are built with the kit's own constructors, which they inherit, so the radius and
// point count show that the arguments reach the base.
TEST(VNAMapOverlayTest, ShapesCarryTheirModelsOnTheKitsOverlays) {
  VNAMapCircle circle({39, 116}, 50);
  circle.setCircleModel(std::make_shared<VNCircleModel>());
  VNAMapPolygon polygon({{1, 1}, {1, 2}, {2, 2}});
  polygon.setPolygonModel(std::make_shared<VNPolygonModel>());
  VNAMapPolyline line({{1, 1}, {3, 3}}, {0});
  line.setPolylineModel(std::make_shared<VNPolylineModel>());
  EXPECT_TRUE(circle.circleModel() && polygon.polygonModel() && line.polylineModel());
  EXPECT_EQ(circle.radius(), 50);
  EXPECT_EQ(line.pointCount(), 2u);
  VNAMapGroundOverlay ground({1, 1}, {2, 2}, nullptr);
  ground.set_id("g1");
  ground.setZIndex(3);
  EXPECT_EQ(ground._id(), "g1");
  // No one called setVisible, so this checks that an overlay shows by default.
  EXPECT_TRUE(ground.visible());
}
