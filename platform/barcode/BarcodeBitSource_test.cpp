/*
 * Checks reads across byte borders and that refused reads leave the position alone.
 */
#include "platform/barcode/BarcodeBitSource.h"

#include <gtest/gtest.h>

TEST(BarcodeBitSourceTest, ReadsAcrossBytesMostSignificantFirst) {
  BarcodeBitSource bits({0b10110011, 0b01011100, 0xFF});
  EXPECT_EQ(bits.available(), 24);
  EXPECT_EQ(bits.readBits(3), 0b101);
  // The five bits 10011 left in the first byte, then 01 from the second.
  EXPECT_EQ(bits.readBits(7), 0b1001101);
  EXPECT_EQ(bits.available(), 14);
  // Six bits, 011100, then the whole third byte.
  EXPECT_EQ(bits.readBits(14), 0b01110011111111);
  EXPECT_EQ(bits.available(), 0);
  EXPECT_EQ(bits.readBits(1), -1);
}

TEST(BarcodeBitSourceTest, RefusesMoreBitsThanLeftAndOddCounts) {
  BarcodeBitSource bits({0xAB});
  EXPECT_EQ(bits.readBits(9), -1);
  EXPECT_EQ(bits.readBits(0), -1);
  EXPECT_EQ(bits.readBits(33), -1);
  EXPECT_EQ(bits.available(), 8);  // a refused read takes nothing
  EXPECT_EQ(bits.readBits(8), 0xAB);
}
