/*
 * Runs accepted and refused CSS texts through the parser from one table, then checks the text
 * written for opaque and translucent colours.
 */
#include "platform/ui/UIColor.h"

#include <gtest/gtest.h>

TEST(UIColor, ParsesCSSColours) {
  struct Case {
    const char* css;
    std::optional<UIColor> expected;
  };
  // An expected nullopt means the text must be refused. As alpha, the pair 80 is 128, while the
  // single digit 8 doubles to 0x88, 136.
  const Case cases[] = {
      {"#ff0000", UIColor{1, 0, 0, 1}},
      {"#F00", UIColor{1, 0, 0, 1}},
      {"#00ff0080", UIColor{0, 1, 0, 128 / 255.0}},
      {"#0f08", UIColor{0, 1, 0, 136 / 255.0}},
      {" rgb(255, 0, 255) ", UIColor{1, 0, 1, 1}},
      {"RGBA(0,0,255,0.5)", UIColor{0, 0, 1, 0.5}},
      {"rgba(100%,0%,0%,50%)", UIColor{1, 0, 0, 0.5}},
      {"rgb(300,0,0)", UIColor{1, 0, 0, 1}},  // out of range clamps
      {"white", UIColor{1, 1, 1, 1}},
      {"Transparent", UIColor{0, 0, 0, 0}},
      {"", std::nullopt},
      {"#12", std::nullopt},
      {"#ggg", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"rgba(1,2,3)", std::nullopt},
      {"rgb(a,b,c)", std::nullopt},
      {"notacolour", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = UIColor::colorWithCSS(c.css);
    // Ends the whole test on a mismatch, so past the continue both sides hold a colour.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.css;
    if (!got) continue;
    EXPECT_NEAR(got->red, c.expected->red, 1e-9) << c.css;
    EXPECT_NEAR(got->green, c.expected->green, 1e-9) << c.css;
    EXPECT_NEAR(got->blue, c.expected->blue, 1e-9) << c.css;
    EXPECT_NEAR(got->alpha, c.expected->alpha, 1e-9) << c.css;
  }
}

TEST(UIColor, WritesCSSText) {
  EXPECT_EQ(UIColor::redColor().CSSColor(), "#ff0000");
  EXPECT_EQ(UIColor::colorWithRed(0, 0, 1, 0.5).CSSColor(), "rgba(0,0,255,0.5)");
  // The green of 122/255 is written as 7a, so both texts parse to the same colour.
  EXPECT_EQ(UIColor::colorWithCSS(UIColor::systemBlueColor().CSSColor()), UIColor::colorWithCSS("#007aff"));
}
