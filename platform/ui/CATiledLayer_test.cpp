/*
 * Checks the tiling through real renders: a recording delegate notes the clip box of each call and
 * paints it a colour derived from its origin, so both the tile list and the final pixels can be
 * compared.
 */
#include "platform/ui/CATiledLayer.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGContext.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

// Records each tile's clip box and paints the tile a colour of its own.
struct RecordingDelegate : CALayerDelegate {
  std::vector<CGRect> clips;
  void drawLayer(CALayer&, CGContext& context) override {
    const CGRect clip = context.clipBoundingBox();
    clips.push_back(clip);
    context.fillRect(clip, {clip.origin.x / 100, clip.origin.y / 100, 1, 1});
  }
};

class TiledView : public UIView {
 public:
  TiledView() : UIView(std::make_shared<CATiledLayer>()) {}
  CATiledLayer& tiled() { return static_cast<CATiledLayer&>(*layer()); }
};

class CATiledLayerTest : public UIKitFixture {};

TEST_F(CATiledLayerTest, TheDelegateDrawsEachTileInTheBoundsWithItsClip) {
  auto view = std::make_shared<TiledView>();
  view->setFrame(CGRectMake(0, 0, 50, 30));
  auto delegate = std::make_shared<RecordingDelegate>();
  view->tiled().setTileSize({20, 20});
  view->tiled().setDelegate(delegate);
  auto image = UIViewRenderer::renderView(*view, 1);
  // 50 / 20 rounds up to 3 columns and 30 / 20 to 2 rows, visited row first; the last column is
  // cut to 10 wide and the last row to 10 high.
  EXPECT_EQ(delegate->clips, (std::vector<CGRect>{CGRectMake(0, 0, 20, 20), CGRectMake(20, 0, 20, 20),
                                                  CGRectMake(40, 0, 10, 20), CGRectMake(0, 20, 20, 10),
                                                  CGRectMake(20, 20, 20, 10), CGRectMake(40, 20, 10, 10)}));
  // This point lies in the tile at (40, 20), painted red 0.4 and green 0.2, which are 102 and 51
  // of 255.
  EXPECT_EQ(image->pixelAt(45, 25), (std::array<uint8_t, 4>{102, 51, 255, 255}));

  // The recorder only appends, so the first render's six clips must go before the next comparison.
  delegate->clips.clear();
  view->tiled().setContentsScale(2);  // 20 pixels are 10 units
  UIViewRenderer::renderView(*view, CGRectMake(0, 0, 10, 10), 1);
  EXPECT_EQ(delegate->clips, std::vector<CGRect>{CGRectMake(0, 0, 10, 10)}) << "only tiles in the drawn area";
}

TEST_F(CATiledLayerTest, WithoutADelegateNothingIsDrawn) {
  auto view = std::make_shared<TiledView>();
  view->setFrame(CGRectMake(0, 0, 10, 10));
  {
    auto gone = std::make_shared<RecordingDelegate>();
    // The test's own reference ends with this block, so the pixel stays clear only if the layer
    // does not keep its delegate alive.
    view->tiled().setDelegate(gone);
  }
  EXPECT_EQ(UIViewRenderer::renderView(*view, 1)->pixelAt(5, 5)[3], 0);
  EXPECT_DOUBLE_EQ(view->tiled().fadeDuration(), 0.25);
}

}  // namespace
