#include "editor/photo/stickers/HXTextBackgroundDrawing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/graphics/CGContext.h"
#include "platform/ui/UISnapshotComparison.h"

namespace {
const std::vector<CGRect> kThreeLines = {CGRectMake(10, 10, 160, 30), CGRectMake(10, 40, 90, 30),
                                         CGRectMake(40, 70, 130, 30)};

std::shared_ptr<CGImage> draw(int64_t type, std::optional<UIColor> color, const std::vector<CGRect>& rects) {
  CGContext ctx({180, 110}, 2);
  HXCGContextDrawTextBackground(ctx, color, rects, type, 0.18);
  return ctx.makeImage();
}

int inkedPixels(const CGImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelAt(x, y)[3] > 0;
  return n;
}
}  // namespace

TEST(HXTextBackgroundDrawingTest, OnlyOutlineAndFillDraw) {
  for (int64_t type : {-1, 0, 3}) EXPECT_EQ(inkedPixels(*draw(type, std::nullopt, kThreeLines)), 0) << type;
  EXPECT_GT(inkedPixels(*draw(1, std::nullopt, kThreeLines)), 0);
  EXPECT_GT(inkedPixels(*draw(2, std::nullopt, kThreeLines)), 0);
}

TEST(HXTextBackgroundDrawingTest, OneLineIsOneRoundedRectangleFilledBlackAndStrokedWhite) {
  auto image = draw(2, std::nullopt, {CGRectMake(20, 20, 100, 40)});
  auto px = [&](double x, double y) { return image->pixelAt(int(x * 2), int(y * 2)); };
  EXPECT_EQ(px(70, 40), (std::array<uint8_t, 4>{0, 0, 0, 255}));  // black inside
  EXPECT_EQ(px(20.5, 20.5)[3], 0);                                // the corner is rounded off (radius 7.2)
  EXPECT_EQ(px(70, 62)[3], 0);                                    // nothing beyond the line
  // The white stroke shows along the edge, half outside the fill.
  EXPECT_GT(image->pixelAt(140, 39)[0], 100);
  EXPECT_GT(image->pixelAt(140, 39)[3], 0);
  auto coloured = draw(2, UIColor{1, 0, 0, 1}, {CGRectMake(20, 20, 100, 40)});
  EXPECT_EQ(coloured->pixelAt(140, 80), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST(HXTextBackgroundDrawingTest, ThreeLinesFillAndOutlineMatchTheirReferences) {
  // Looked at: one black shape with rounded outer corners and concave joins; the outline is
  // the same shape's white edge with the inner seams erased.
  EXPECT_LT(UISnapshotDifferingShareFromReference(*draw(2, std::nullopt, kThreeLines), "testdata/background-fill.png", 8),
            0.002);
  EXPECT_LT(UISnapshotDifferingShareFromReference(*draw(1, UIColor{1, 1, 1, 1}, kThreeLines),
                                                  "testdata/background-outline.png", 8),
            0.002);
  // Joined lines: no gap where the first line meets the second.
  auto fill = draw(2, std::nullopt, kThreeLines);
  EXPECT_EQ(fill->pixelAt(2 * 50, 2 * 40)[3], 255);
}

TEST(HXTextBackgroundDrawingTest, LayoutDataRedrawKeepsEdgesForAnotherWidth) {
  HXTextLayoutData data;
  data.type = 2;
  data.radius = 0.18;
  data.textContainerSize = CGSizeMake(300, 100);
  data.lineUsedRects = {CGRectMake(100, 0, 100, 20), CGRectMake(200, 20, 100, 20), CGRectMake(0, 40, 150, 20),
                        CGRectMake(20, 60, 300, 20)};
  const auto moved = HXTextBackgroundRectsForWidth(data, 200);
  ASSERT_EQ(moved.size(), 4u);
  EXPECT_EQ(moved[0], CGRectMake(50, 0, 100, 20));    // centred stays centred
  EXPECT_EQ(moved[1], CGRectMake(100, 20, 100, 20));  // flush right stays flush right
  EXPECT_EQ(moved[2], CGRectMake(0, 40, 150, 20));    // the left edge stays
  EXPECT_EQ(moved[3], CGRectMake(20, 60, 300, 20));   // as wide as the container: x kept, no division by zero
  EXPECT_EQ(HXTextBackgroundRectsForWidth(data, 300), data.lineUsedRects);
  data.textContainerSize.reset();
  EXPECT_EQ(HXTextBackgroundRectsForWidth(data, 200), data.lineUsedRects);
}

TEST(HXTextBackgroundDrawingTest, LayoutDataDictionaryRoundTripsUnderItsKeys) {
  HXTextLayoutData data{2, 0.18, UIColor{1, 0, 0, 1}, {CGRectMake(0, 0, 100, 20), CGRectNull}, CGSizeMake(300, 40)};
  const auto d = data.encode();
  for (const char* key : {HXCGContextDrawTextBackgroundTypeName, HXCGContextDrawTextBackgroundRadiusName,
                          HXCGContextDrawTextBackgroundColorName, HXCGContextDrawTextBackgroundLineUsedRectsName,
                          HXCGContextDrawTextBackgroundTextContainerSizeName})
    EXPECT_TRUE(d.contains(key)) << key;
  auto back = HXTextLayoutData::decode(d);
  EXPECT_EQ(back.radius, 0.18);
  EXPECT_EQ(back.lineUsedRects[0], data.lineUsedRects[0]);
  EXPECT_TRUE(CGRectIsNull(back.lineUsedRects[1]));
  EXPECT_EQ(back.color, data.color);
  EXPECT_EQ(back.textContainerSize, data.textContainerSize);
  EXPECT_EQ(HXTextLayoutData::decode(nlohmann::json::array()), HXTextLayoutData{});
}
