/*
 * Checks the ratio reduction against a table of sizes, and that values given to the vn_ setters
 * come back through the protocol's getters.
 */
#include "editor/photo/bars/VNScaleSizeModel.h"

#include <gtest/gtest.h>

namespace {
TEST(VNScaleSizeModel, TheCropSizeIsReducedToLowestTerms) {
  struct Case {
    int32_t a, b, width, height;
  };
  // 1920 and 1080 share 120, which leaves 16 and 9. Pairs with a zero or negative member come back
  // unchanged, and the last pair are neighbours, whose greatest common divisor is 1.
  const Case cases[] = {
      {1920, 1080, 16, 9}, {7, 3, 7, 3}, {0, 5, 0, 5}, {5, 0, 5, 0}, {-4, 2, -4, 2}, {600, 600, 1, 1},
      {2147483647, 2147483646, 2147483647, 2147483646},  // page-given sizes near the limit answer at once
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VNScaleSizeModel::aspectWidth(c.a, c.b), c.width) << c.a << " " << c.b;
    EXPECT_EQ(VNScaleSizeModel::aspectHeight(c.a, c.b), c.height) << c.a << " " << c.b;
  }
}

TEST(VNScaleSizeModel, TheProtocolAnswersTheFields) {
  VNScaleSizeModel model;
  model.setVn_aspectWidth(3);
  model.setVn_aspectHeight(2);
  model.setVn_aspectDelimiter(":");
  EXPECT_EQ(model.hx_aspectWidth(), 3);
  EXPECT_EQ(model.hx_aspectHeight(), 2);
  EXPECT_EQ(model.hx_aspectDelimiter(), ":");
  EXPECT_FALSE(model.autoAspectRatio());
  model.setVn_autoAspectRatio(true);
  EXPECT_TRUE(model.autoAspectRatio());
}
}  // namespace
