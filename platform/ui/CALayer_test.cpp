// Layers in a window's tree: the delegate's order-in and order-out actions as views and
// sublayers come and go, sublayers drawn at their moved frames and transforms, endless
// turns, and gradients.
#include "platform/ui/CALayer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/graphics/CGContext.h"
#include "platform/ui/CAAction.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CAGradientLayer.h"
#include "platform/ui/CALayerDelegate.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
using Pixel = std::array<uint8_t, 4>;
// Bytes in the order red, green, blue, alpha.
constexpr Pixel kClearPixel{0, 0, 0, 0}, kRedPixel{255, 0, 0, 255};

// Answers every key with itself and records the keys it ran.
struct OrderRecorder : CALayerDelegate, CAAction {
  std::vector<std::string> keys;
  // Points at the fixture's own shared_ptr, so actionForLayer can hand out an owning pointer.
  // Holding a shared_ptr to itself here would keep the recorder alive for good. Must be set before
  // a layer asks for an action.
  std::shared_ptr<OrderRecorder>* self = nullptr;
  std::shared_ptr<CAAction> actionForLayer(CALayer&, const std::string&) override { return *self; }
  void runActionForKey(const std::string& key, NSObject&, const nlohmann::json&) override { keys.push_back(key); }
};

// Fills its whole bounds with red, so single pixels tell where the renderer put the layer.
struct RedLayer : CALayer {
  void drawInContext(CGContext& context, const CGRect& bounds) override {
    context.fillRect(bounds, CGColor{1, 0, 0, 1});
  }
};

class CALayerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    recorder = std::make_shared<OrderRecorder>();
    recorder->self = &recorder;
    watched = std::make_shared<CALayer>();
    // The layer holds its delegate weakly; the fixture's member is what keeps the recorder alive.
    watched->setDelegate(std::static_pointer_cast<CALayerDelegate>(recorder));
  }
  std::shared_ptr<OrderRecorder> recorder;
  std::shared_ptr<CALayer> watched;
};

TEST_F(CALayerTest, ASublayerOrdersInAndOutWithItsViewsWindow) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
  // The sublayer joins while its view has no window, so order-in has to reach it later, through
  // the view.
  view->layer()->addSublayer(watched);
  EXPECT_TRUE(recorder->keys.empty());  // no window yet
  auto holder = addView(CGRectMake(0, 0, 100, 100));
  holder->addSubview(view);
  EXPECT_TRUE(watched->isInVisibleTree());
  view->removeFromSuperview();
  EXPECT_FALSE(watched->isInVisibleTree());
  EXPECT_EQ(recorder->keys, (std::vector<std::string>{kCAOnOrderIn, kCAOnOrderOut}));
}

TEST_F(CALayerTest, ALayerJoiningOrLeavingAVisibleLayerOrdersInOrOut) {
  auto shown = addView(CGRectMake(0, 0, 40, 40));
  auto middle = std::make_shared<CALayer>();
  middle->addSublayer(watched);
  shown->layer()->addSublayer(middle);  // the whole subtree joins
  // Only middle is removed, yet watched, still its sublayer, orders out with it.
  middle->removeFromSuperlayer();
  // Taking watched from middle records nothing, since middle is already out of the visible tree;
  // only the order-in that follows is added.
  shown->layer()->addSublayer(watched);
  watched->removeFromSuperlayer();
  watched->removeFromSuperlayer();  // not in a tree: nothing more
  EXPECT_EQ(recorder->keys, (std::vector<std::string>{kCAOnOrderIn, kCAOnOrderOut, kCAOnOrderIn, kCAOnOrderOut}));
}

TEST_F(CALayerTest, SublayersAreDrawnAtTheirMovedFramesAndTransforms) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
  auto line = std::make_shared<RedLayer>();
  line->setFrame(CGRectMake(0, 0, 40, 4));
  view->layer()->addSublayer(line);
  auto sweep = CABasicAnimation::animationWithKeyPath("transform.translation.y");
  sweep->setFromValue(0.0);
  sweep->setToValue(20.0);
  sweep->setDuration(2);
  line->addAnimation(sweep, "sweep");
  // One second of two is halfway from 0 to 20, so the line has moved down by 10 and covers rows 10
  // to 14. Row 1 is clear and row 11 is red.
  advance(1);
  EXPECT_EQ(line->presentationFrame(), CGRectMake(0, 10, 40, 4));
  auto moved = UIViewRenderer::renderView(*view);
  EXPECT_EQ(moved->pixelAt(20, 1), kClearPixel);
  EXPECT_EQ(moved->pixelAt(20, 11), kRedPixel);

  auto square = std::make_shared<RedLayer>();
  square->setFrame(CGRectMake(10, 10, 20, 20));
  square->setAffineTransform(CGAffineTransformMakeScale(0.5, 0.5));  // about its centre
  // The line still covers rows 10 to 14 at this time and would paint the pixel at (12, 12), which
  // must be clear below.
  line->removeFromSuperlayer();
  view->layer()->addSublayer(square);
  auto scaled = UIViewRenderer::renderView(*view);
  // The square spans 10 to 30 about its centre at 20; at half scale it spans 15 to 25. So 12 and
  // 26 fall outside, 20 and 24 inside.
  EXPECT_EQ(scaled->pixelAt(12, 12), kClearPixel);
  EXPECT_EQ(scaled->pixelAt(20, 20), kRedPixel);
  EXPECT_EQ(scaled->pixelAt(24, 24), kRedPixel);
  EXPECT_EQ(scaled->pixelAt(26, 26), kClearPixel);
}
}  // namespace

TEST_F(CALayerTest, AnEndlessTurnNeverFinishesAndIsDrawnWhereItHasGot) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
  auto bar = std::make_shared<RedLayer>();
  bar->setFrame(CGRectMake(0, 18, 40, 4));  // level through the middle
  view->layer()->addSublayer(bar);
  auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  // No start value is given, so the turn starts from the model's angle, which is 0 here.
  spin->setToValue(2 * M_PI);
  spin->setDuration(1);
  spin->setCumulative(true);
  // An infinite repeat count makes the active duration infinite, so addAnimation sets no timer and
  // the animation is still there after a hundred turns.
  spin->setRepeatCount(HUGE_VALF);
  spin->setRemovedOnCompletion(false);
  bar->addAnimation(spin, "rotationAnimation");
  advance(100.25);  // a hundred turns and a quarter
  EXPECT_EQ(bar->animationForKey("rotationAnimation"), spin);
  const auto turned = bar->presentationAffineTransform();
  // atan2 gives the angle within one turn, so the hundred whole turns drop out and the quarter, pi
  // / 2, is left. The tolerance covers rounding.
  EXPECT_NEAR(std::atan2(turned.b, turned.a), M_PI / 2, 1e-6);
  auto upright = UIViewRenderer::renderView(*view);
  // The bar turns about its centre (20, 20), so a quarter turn makes it cover columns 18 to 22
  // over the full height: (20, 2) is now red and (2, 20) is clear.
  EXPECT_EQ(upright->pixelAt(20, 2), kRedPixel);  // standing up now
  EXPECT_EQ(upright->pixelAt(2, 20), kClearPixel);
  EXPECT_TRUE(CGAffineTransformIsIdentity(bar->affineTransform())) << "the model does not turn";
  // Without the animation the model transform shows again, and the bar lies level across (2, 20).
  bar->removeAnimationForKey("rotationAnimation");
  EXPECT_EQ(UIViewRenderer::renderView(*view)->pixelAt(2, 20), kRedPixel);
}

TEST_F(CALayerTest, AGradientFillsTheBoundsAlongItsLine) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  auto fade = std::make_shared<CAGradientLayer>();
  fade->setFrame(CGRectMake(0, 0, 100, 100));
  fade->setColors({UIColor::colorWithWhite(0, 0), UIColor::colorWithWhite(0, 0.8)});
  view->layer()->addSublayer(fade);
  auto image = UIViewRenderer::renderView(*view);
  struct Case {
    // The columns differ between cases because alpha should depend on the row alone. Row 50 is
    // halfway, 0.5 * 204 = 102, and row 75 gives 0.75 * 204 = 153.
    int x, y, alpha;
  };
  // Top to bottom by default: alpha 0 to 0.8 (204).
  for (const auto& c : std::vector<Case>{{50, 0, 1}, {50, 50, 102}, {10, 99, 203}, {90, 75, 153}})
    EXPECT_NEAR(image->pixelAt(c.x, c.y)[3], c.alpha, 3) << c.x << "," << c.y;
  // Left to right, red held to 0.25, then to blue at 0.75 and beyond.
  fade->setColors({UIColor::redColor(), UIColor::blueColor()});
  fade->setLocations({0.25, 0.75});
  // Both points have the same y, so the colour depends on the column alone; the samples below use
  // different rows to show it.
  fade->setStartPoint(CGPointMake(0, 0.5));
  fade->setEndPoint(CGPointMake(1, 0.5));
  auto across = UIViewRenderer::renderView(*view);
  EXPECT_EQ(across->pixelAt(10, 50), kRedPixel);
  EXPECT_EQ(across->pixelAt(95, 5), (Pixel{0, 0, 255, 255}));
  // Column 50 is at 0.5 of the line, halfway between the locations 0.25 and 0.75, so red and blue
  // are each about half of 255.
  const auto middle = across->pixelAt(50, 90);
  EXPECT_NEAR(middle[0], 128, 3);
  EXPECT_NEAR(middle[2], 128, 3);
  EXPECT_EQ(middle[3], 255);
}

