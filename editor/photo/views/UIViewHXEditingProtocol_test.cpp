/*
 * Exercises the editing functions on a plain view that carries two drawing layers and a sticker
 * layer, checking what reaches the brushes, the layers and a recording delegate. The fixture
 * attaches the layers to one surface, and the tests then call the free functions on that surface
 * or send touches through the device's touchscreen. Sticker activation, the tips manager and the
 * brush cache are reached through static calls, so the fixture clears them after each test. The
 * sticker test brings its own sticker view as large as the window.
 */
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
#include "editor/photo/bars/HXTipsGuideManager.h"
#include "editor/photo/stickers/HXMovingView.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/views/HXPhotoEditDelegate.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"

namespace {

// Each callback answers with a value instead of std::nullopt, so the caller sees an implemented
// operation. The comma operator records the call first and then yields done as the answer.
class Recorder : public HXPhotoEditDelegate {
 public:
  std::optional<Done> hx_photoEditDrawBegan() override { return ++began, done; }
  std::optional<Done> hx_photoEditDrawEnded() override { return ++ended, done; }
  std::optional<Done> hx_photoEditStickerDidSelectViewIsActive(bool wasActive) override {
    return selected.push_back(wasActive), done;
  }
  std::optional<Done> hx_photoEditStickerMovingBegan() override { return ++stickerBegan, done; }
  std::optional<Done> hx_photoEditStickerMovingEnded() override { return ++stickerEnded, done; }
  int began = 0, ended = 0, stickerBegan = 0, stickerEnded = 0;
  std::vector<bool> selected;
};

class UIViewHXEditingProtocolTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    surface = addView(CGRectMake(0, 0, 200, 200));
    draw = std::make_shared<HXDrawView>(CGRectMake(0, 0, 200, 200));
    splash = std::make_shared<HXDrawView>(CGRectMake(0, 0, 200, 200));
    // The splash layer goes in first, so the draw layer lies above it and the sticker view added
    // later lies above both.
    surface->addSubview(splash);
    surface->addSubview(draw);
    draw->setBrush(std::make_shared<HXPaintBrush>());
    splash->setBrush(std::make_shared<HXMosaicBrush>());
    setHx_drawView(*surface, draw);
    setHx_splashView(*surface, splash);
    sticker = HXStickerView::initWithFrame(CGRectMake(0, 0, 200, 200));
    surface->addSubview(sticker);
    setHx_stickerView(*surface, sticker);
  }
  // Runs before the base fixture takes the UI down, while the surface and its layers still exist.
  void TearDown() override {
    HXStickerView::HXStickerViewDeactivated();
    HXTipsGuideManager::TEST_reset();
    clearProtocolxecutor(*surface);
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
  std::shared_ptr<UIView> surface;
  std::shared_ptr<HXDrawView> draw, splash;
  std::shared_ptr<HXStickerView> sticker;
};

// From the same input of 4 the results are 20 times for smear, 2.5 for chalk, 4.5 for fluorescent,
// 5 for blurry and mosaic, 2 for the eraser and the plain value for the last three.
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
    // The brush has to be in place before the width is set, because the width is applied to the
    // brush the layer holds at that moment.
    draw->setBrush(c.brush);
    setDrawLineWidth(*surface, 4);
    EXPECT_EQ(c.brush->lineWidth(), c.width) << c.brush->className();
  }
  // Index 8 is the highlight brush, whose outline is 0.625 of the width: 4 gives 2.5 here, and 8
  // gives 5 in the highlight test.
  EXPECT_EQ(std::static_pointer_cast<HXHighlightBrush>(cases[8].brush)->outerLineWidth(), 2.5);
}

TEST_F(UIViewHXEditingProtocolTest, SplashTypesMakeNewBrushesWithTheStoredWidth) {
  setSplashLineWidth(*surface, 4);
  EXPECT_EQ(splash->brush()->lineWidth(), 4);
  // The new smear brush gets its width from the 4 set earlier, without another call. On this layer
  // it becomes 16, four times the input, where the draw layer's smear brush gets 80.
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

// Colour and width are set while the paint brush is still in use, so the test also shows that both
// are kept and handed to a brush that arrives later.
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

// Calls on the outer view are carried out on the surface, its executor. The green colour therefore
// lands on the surface's brush, while the outer view's own brush keeps its red and its stored
// colour stays empty.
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
  // The fixture clears the executor of the surface only, so this view's link is removed here.
  clearProtocolxecutor(*outer);
}

TEST_F(UIViewHXEditingProtocolTest, EditingOffAndOnBringsEachLayerBackAsItWas) {
  photoEditEnable(*surface, true);  // a fresh view: nothing happens
  // The two layers start with different flags, so switching everything on again, instead of
  // restoring what was there, would fail on the draw layer.
  draw->setUserInteractionEnabled(false);
  splash->setUserInteractionEnabled(true);
  photoEditEnable(*surface, false);
  EXPECT_FALSE(splash->isUserInteractionEnabled());
  EXPECT_FALSE(sticker->isUserInteractionEnabled());
  photoEditEnable(*surface, true);
  EXPECT_FALSE(draw->isUserInteractionEnabled());
  EXPECT_TRUE(splash->isUserInteractionEnabled());
  EXPECT_TRUE(sticker->isUserInteractionEnabled());
}

TEST_F(UIViewHXEditingProtocolTest, StickersAreReachedThroughTheProtocolAndTellTheDelegate) {
  TempDir dir;
  NSSandbox::setHome(dir.file("sandbox"));
  HXTipsGuideManager::TEST_reset();
  HXTipsGuideManager::manager().setEnable(false);  // no overlay over the window
  // This view replaces the fixture's 200 by 200 one and spans the window, so the sticker can be
  // touched at the window's centre.
  auto stickers = HXStickerView::initWithFrame(window()->bounds());
  window()->addSubview(stickers);
  setHx_stickerView(*surface, stickers);
  auto recorder = std::make_shared<Recorder>();
  setEditDelegate(*surface, recorder);
  auto item = std::make_shared<HXStickerItem>();
  // Four bytes per pixel, 6400 in all and each 255, make an opaque white square.
  item->setImage(UIImage::imageWithCGImage(CGImage::withPixels(40, 40, std::vector<uint8_t>(40 * 40 * 4, 255))));
  createSticker(*surface, item);
  EXPECT_EQ(getSelectSticker(*surface), item);

  const CGPoint c = CGPointMake(CGRectGetMidX(window()->bounds()), CGRectGetMidY(window()->bounds()));
  auto& touches = Device::current().touchscreen();
  // The tap reports whether the sticker was active before it, hence true for one just created.
  touches.tap({c.x, c.y});
  EXPECT_EQ(recorder->selected, std::vector<bool>{true}) << "a new sticker starts active";
  EXPECT_TRUE(stickerEnable(*surface));
  touches.drag({{c.x, c.y}, {c.x + 40, c.y}});
  EXPECT_EQ(recorder->stickerBegan, 1);
  EXPECT_EQ(recorder->stickerEnded, 1);

  // Deactivating keeps the selection: the selected view is still there, only inactive, and the
  // next call makes it active again.
  stickerDeactivated(*surface);
  EXPECT_FALSE(stickers->selectMovingView()->isActive());
  activeSelectStickerView(*surface);
  EXPECT_TRUE(stickers->selectMovingView()->isActive());
  setScreenScale(*surface, 2);
  setStickerMinScale(*surface, 0.1);
  setStickerMaxScale(*surface, 4);
  EXPECT_EQ(screenScale(*surface), 2);
  EXPECT_EQ(stickerMinScale(*surface), 0.1);
  EXPECT_EQ(stickerMaxScale(*surface), 4);

  // The recorder is still alive here, so the unchanged count comes from taking the delegate away
  // and not from an expired reference. The tap is aimed 40 points to the right, where the drag
  // left the sticker.
  setEditDelegate(*surface, nullptr);
  touches.tap({c.x + 40, c.y});
  EXPECT_EQ(recorder->selected.size(), 1u) << "no delegate: the tap handler is gone";
  advance(0.25);  // the remove area fades out
  removeSelectStickerView(*surface);
  EXPECT_EQ(stickers->count(), 0u);
  EXPECT_FALSE(getSelectSticker(*surface));
}

TEST_F(UIViewHXEditingProtocolTest, HandlersTellALiveDelegateAndNothingOnceItIsGone) {
  auto recorder = std::make_shared<Recorder>();
  setEditDelegate(*surface, recorder);
  setDrawEnable(*surface, true);
  Device::current().touchscreen().drag({{10, 10}, {60, 10}});
  EXPECT_EQ(recorder->began, 1);
  EXPECT_EQ(recorder->ended, 1);
  // Drawing is switched off before the splash layer is used, so the second drag adds no stroke to
  // the draw layer and its count stays at 1.
  setDrawEnable(*surface, false);
  setSplashEnable(*surface, true);
  EXPECT_FALSE(drawEnable(*surface));
  // This was the only strong reference, so the delegate is destroyed although the surface was
  // never told to drop it.
  recorder.reset();
  EXPECT_FALSE(editDelegate(*surface)) << "a weak reference reads as absent";
  Device::current().touchscreen().drag({{10, 50}, {60, 50}});  // splash handlers: the delegate lacks them
  EXPECT_EQ(draw->count(), 1u);
  EXPECT_TRUE(drawCanUndo(*surface));
  // One stroke was drawn, so a single undo leaves nothing more to undo.
  drawUndo(*surface);
  EXPECT_FALSE(drawCanUndo(*surface));
}

}  // namespace
