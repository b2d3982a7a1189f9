#include "editor/photo/views/UIViewHXEditingProtocol.h"

#include <gtest/gtest.h>

#include "editor/photo/brushes/HXBlurryBrush.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXChalkBrush.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/brushes/HXEraserBrush.h"
#include "editor/photo/brushes/HXFluorescentBrush.h"
#include "editor/photo/brushes/HXHighlightBrush.h"
#include "editor/photo/brushes/HXMosaicBrush.h"
#include "editor/photo/brushes/HXSmearBrush.h"
#include "editor/photo/brushes/HXStampBrush.h"
#include "editor/photo/views/HXPhotoEditDelegate.h"
#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"

namespace {

class Recorder : public HXPhotoEditDelegate {
 public:
  std::optional<Done> hx_photoEditDrawBegan() override { return ++began, done; }
  std::optional<Done> hx_photoEditDrawEnded() override { return ++ended, done; }
  int began = 0, ended = 0;
};

class UIViewHXEditingProtocolTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    surface = addView(CGRectMake(0, 0, 200, 200));
    draw = std::make_shared<HXDrawView>(CGRectMake(0, 0, 200, 200));
    splash = std::make_shared<HXDrawView>(CGRectMake(0, 0, 200, 200));
    surface->addSubview(splash);
    surface->addSubview(draw);
    draw->setBrush(std::make_shared<HXPaintBrush>());
    splash->setBrush(std::make_shared<HXMosaicBrush>());
    setHx_drawView(*surface, draw);
    setHx_splashView(*surface, splash);
  }
  void TearDown() override {
    clearProtocolxecutor(*surface);
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
  std::shared_ptr<UIView> surface;
  std::shared_ptr<HXDrawView> draw, splash;
};

TEST_F(UIViewHXEditingProtocolTest, DrawWidthsAreScaledByBrushKind) {
  struct Case {
    std::shared_ptr<HXBrush> brush;
    double width;
  } cases[] = {
      {HXSmearBrush::initWithImageName("brush/EditImageSmearBrush@2x.png"), 80},
      {HXChalkBrush::initWithImageName("brush/EditImageChalkBrush@2x.png"), 10},
      {std::make_shared<HXFluorescentBrush>(), 18},
      {std::make_shared<HXBlurryBrush>(), 20},
      {std::make_shared<HXMosaicBrush>(), 20},
      {std::make_shared<HXEraserBrush>(), 8},
      {std::make_shared<HXPaintBrush>(), 4},
      {std::make_shared<HXStampBrush>(), 4},
      {std::make_shared<HXHighlightBrush>(), 4},
  };
  for (const auto& c : cases) {
    draw->setBrush(c.brush);
    setDrawLineWidth(*surface, 4);
    EXPECT_EQ(c.brush->lineWidth(), c.width) << c.brush->className();
  }
  EXPECT_EQ(std::static_pointer_cast<HXHighlightBrush>(cases[8].brush)->outerLineWidth(), 2.5);
}

TEST_F(UIViewHXEditingProtocolTest, SplashTypesMakeNewBrushesWithTheStoredWidth) {
  setSplashLineWidth(*surface, 4);
  EXPECT_EQ(splash->brush()->lineWidth(), 4);
  setSplashStateType(*surface, 2);
  ASSERT_TRUE(std::dynamic_pointer_cast<HXSmearBrush>(splash->brush()));
  EXPECT_EQ(splash->brush()->lineWidth(), 16);
  EXPECT_EQ(splashStateType(*surface), 2u);
  auto smear = splash->brush();
  setSplashStateType(*surface, 3);
  EXPECT_EQ(splash->brush(), smear) << "type 3 leaves brush and width alone";
  EXPECT_EQ(smear->lineWidth(), 16);
  setSplashStateType(*surface, 1);
  EXPECT_EQ(splashStateType(*surface), 1u);
}

TEST_F(UIViewHXEditingProtocolTest, TheHighlightTakesTheColourAsOutlineWithAContrastingCore) {
  setDrawColor(*surface, UIColor::whiteColor());
  setDrawLineWidth(*surface, 8);
  auto highlight = std::make_shared<HXHighlightBrush>();
  setDrawBrush(*surface, highlight);
  EXPECT_EQ(highlight->outerLineColor(), UIColor::whiteColor());
  EXPECT_EQ(highlight->lineColor(), UIColor::blackColor());
  EXPECT_EQ(highlight->lineWidth(), 8);
  EXPECT_EQ(highlight->outerLineWidth(), 5);
  setDrawBrush(*surface, nullptr);
  EXPECT_EQ(draw->brush(), highlight) << "null is ignored";
}

TEST_F(UIViewHXEditingProtocolTest, AViewWithAnExecutorKeepsNothingOfItsOwn) {
  auto outer = addView(CGRectMake(0, 0, 10, 10));
  auto ownDraw = std::make_shared<HXDrawView>();
  auto ownBrush = std::make_shared<HXPaintBrush>();
  ownDraw->setBrush(ownBrush);
  setHx_drawView(*outer, ownDraw);
  setHx_protocolxecutor(*outer, surface);
  setDrawColor(*outer, UIColor::greenColor());
  EXPECT_EQ(std::static_pointer_cast<HXPaintBrush>(draw->brush())->lineColor(), UIColor::greenColor());
  EXPECT_EQ(ownBrush->lineColor(), UIColor::redColor());
  EXPECT_FALSE(hx_drawLineColor(*outer));
  EXPECT_EQ(hx_drawLineColor(*surface), UIColor::greenColor());
  clearProtocolxecutor(*outer);
}

TEST_F(UIViewHXEditingProtocolTest, EditingOffAndOnBringsEachLayerBackAsItWas) {
  photoEditEnable(*surface, true);  // a fresh view: nothing happens
  draw->setUserInteractionEnabled(false);
  splash->setUserInteractionEnabled(true);
  photoEditEnable(*surface, false);
  EXPECT_FALSE(splash->isUserInteractionEnabled());
  photoEditEnable(*surface, true);
  EXPECT_FALSE(draw->isUserInteractionEnabled());
  EXPECT_TRUE(splash->isUserInteractionEnabled());
}

TEST_F(UIViewHXEditingProtocolTest, HandlersTellALiveDelegateAndNothingOnceItIsGone) {
  auto recorder = std::make_shared<Recorder>();
  setEditDelegate(*surface, recorder);
  setDrawEnable(*surface, true);
  Device::current().touchscreen().drag({{10, 10}, {60, 10}});
  EXPECT_EQ(recorder->began, 1);
  EXPECT_EQ(recorder->ended, 1);
  setDrawEnable(*surface, false);
  setSplashEnable(*surface, true);
  EXPECT_FALSE(drawEnable(*surface));
  recorder.reset();
  EXPECT_FALSE(editDelegate(*surface)) << "a weak reference reads as absent";
  Device::current().touchscreen().drag({{10, 50}, {60, 50}});  // splash handlers: the delegate lacks them
  EXPECT_EQ(draw->count(), 1u);
  EXPECT_TRUE(drawCanUndo(*surface));
  drawUndo(*surface);
  EXPECT_FALSE(drawCanUndo(*surface));
}

}  // namespace
