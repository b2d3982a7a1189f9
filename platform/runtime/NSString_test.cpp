/*
 * Checks how NSString turns text into an integer, a float and a truth value, running each sample
 * text through integerValue, floatValue and boolValue.
 */
#include "platform/runtime/NSString.h"

#include <gtest/gtest.h>

TEST(NSString, NumbersAndTruthAsThePlatformReadsText) {
  struct Case {
    const char* text;
    int64_t integer;
    float floating;
    bool truth;
  };
  // Each reading stops on its own terms: "1e3" is 1 as an integer but 1000 as a float, and "0.5"
  // is false although its float is not zero. Integers out of range saturate.
  const Case cases[] = {
      {"300", 300, 300.f, true},     {"  -20px", -20, -20.f, true}, {"92.7", 92, 92.7f, true},
      {"0.5", 0, 0.5f, false},       {"-.5", 0, -0.5f, false},       {"1e3", 1, 1000.f, true},
      {"true", 0, 0.f, true},        {"YES", 0, 0.f, true},          {"false", 0, 0.f, false},
      {"no", 0, 0.f, false},         {"007", 7, 7.f, true},          {"+0", 0, 0.f, false},
      {"", 0, 0.f, false},           {"inf", 0, 0.f, false},         {"0x10", 0, 0.f, false},
      {"99999999999999999999", INT64_MAX, 1e20f, true},
  };
  for (const auto& c : cases) {
    NSString text(c.text);
    EXPECT_EQ(text.integerValue(), c.integer) << c.text;
    EXPECT_FLOAT_EQ(text.floatValue(), c.floating) << c.text;
    EXPECT_EQ(text.boolValue(), c.truth) << c.text;
  }
}
