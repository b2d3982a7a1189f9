// Layers in a window's tree: the delegate's order-in and order-out actions as views and
// sublayers come and go, and sublayers drawn at their moved frames and transforms.
#include "platform/ui/CALayer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/graphics/CGContext.h"
#include "platform/ui/CAAction.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CALayerDelegate.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
using Pixel = std::array<uint8_t, 4>;
constexpr Pixel kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255};

// Answers every key with itself and records the keys it ran.
struct OrderRecorder : CALayerDelegate, CAAction {
  std::vector<std::string> keys;
  std::shared_ptr<OrderRecorder>* self = nullptr;
  std::shared_ptr<CAAction> actionForLayer(CALayer&, const std::string&) override { return *self; }
  void runActionForKey(const std::string& key, NSObject&, const nlohmann::json&) override { keys.push_back(key); }
};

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
    watched->setDelegate(std::static_pointer_cast<CALayerDelegate>(recorder));
  }
  std::shared_ptr<OrderRecorder> recorder;
  std::shared_ptr<CALayer> watched;
};

TEST_F(CALayerTest, ASublayerOrdersInAndOutWithItsViewsWindow) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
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
  middle->removeFromSuperlayer();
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
  advance(1);
  EXPECT_EQ(line->presentationFrame(), CGRectMake(0, 10, 40, 4));
  auto moved = UIViewRenderer::renderView(*view);
  EXPECT_EQ(moved->pixelAt(20, 1), kClear);
  EXPECT_EQ(moved->pixelAt(20, 11), kRed);

  auto square = std::make_shared<RedLayer>();
  square->setFrame(CGRectMake(10, 10, 20, 20));
  square->setAffineTransform(CGAffineTransformMakeScale(0.5, 0.5));  // about its centre
  line->removeFromSuperlayer();
  view->layer()->addSublayer(square);
  auto scaled = UIViewRenderer::renderView(*view);
  EXPECT_EQ(scaled->pixelAt(12, 12), kClear);
  EXPECT_EQ(scaled->pixelAt(20, 20), kRed);
  EXPECT_EQ(scaled->pixelAt(24, 24), kRed);
  EXPECT_EQ(scaled->pixelAt(26, 26), kClear);
}
}  // namespace
