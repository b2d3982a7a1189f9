/*
 * Checks that the factories agree on the defaults and that explicit terms come back as given.
 */
#include "editor/photo/bars/HXExtraAspectRatio.h"

#include <gtest/gtest.h>

namespace {
TEST(HXExtraAspectRatio, EveryConstructorStoresAMissingDelimiterAsX) {
  auto plain = HXExtraAspectRatio::extraAspectRatioWithWidth(4, 3);
  EXPECT_EQ(plain->hx_aspectDelimiter(), "x");
  EXPECT_TRUE(plain->autoAspectRatio());
  EXPECT_EQ(plain->hx_aspectWidth(), 4);
  EXPECT_EQ(plain->hx_aspectHeight(), 3);
  auto fixed = HXExtraAspectRatio::extraAspectRatioWithWidth(-16, 9, false);
  EXPECT_EQ(fixed->hx_aspectDelimiter(), "x");
  EXPECT_FALSE(fixed->autoAspectRatio());
  EXPECT_EQ(fixed->hx_aspectWidth(), -16);  // only the grid takes absolute values
  // The only overload that takes a delimiter; the std::string converts to its optional parameter,
  // and the flag must be given too.
  auto named = HXExtraAspectRatio::extraAspectRatioWithWidth(2, 1, std::string(":"), true);
  EXPECT_EQ(named->hx_aspectDelimiter(), ":");
}
}  // namespace
