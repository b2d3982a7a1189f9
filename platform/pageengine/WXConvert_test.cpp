// The engine's conversions of page values, one table per conversion.
#include "platform/pageengine/WXConvert.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/pageengine/VNZeliCallbackUtility.h"

using json = nlohmann::json;

// Each row runs one value through four conversions, which shows where they differ: "true" sets the
// flag because BOOL knows the word, yet its number is 0 because it has no leading digits.
TEST(WXConvertTest, ValuesConvertAsTheEngineReadsThem) {
  struct Case {
    json value;
    std::optional<std::string> text;
    bool flag;
    double number;
    int64_t integer;
  };
  // The row for -1.5 expects the integer -1, which tells truncation toward zero from rounding
  // down.
  for (const auto& c : std::vector<Case>{
           {"abc", "abc", false, 0, 0},
           {"2.5px", "2.5px", true, 2.5, 2},
           {"true", "true", true, 0, 0},
           {2.9, "2.9", true, 2.9, 2},
           {-1.5, "-1.5", true, -1.5, -1},
           {7, "7", true, 7, 7},
           {true, "1", true, 1, 1},
           {false, "0", false, 0, 0},
           {nullptr, std::nullopt, false, 0, 0},
           {json::object(), std::nullopt, false, 0, 0},
       }) {
    EXPECT_EQ(WXConvert::NSString(c.value), c.text) << c.value;
    EXPECT_EQ(WXConvert::BOOL(c.value), c.flag) << c.value;
    EXPECT_DOUBLE_EQ(WXConvert::CGFloat(c.value), c.number) << c.value;
    EXPECT_EQ(WXConvert::NSInteger(c.value), c.integer) << c.value;
  }
  EXPECT_EQ(WXConvert::NSUInteger(-3), 0u);
  EXPECT_EQ(WXConvert::UIColor("#ff0000"), UIColor::colorWithCSS("#ff0000"));
  EXPECT_FALSE(WXConvert::UIColor(3));
  // The given factor is positive, so the viewport of 750 plays no part and 100 times 0.5 is 50.
  EXPECT_DOUBLE_EQ(WXConvert::WXPixelType(100, 0.5, 750), 50);
  EXPECT_DOUBLE_EQ(WXConvert::WXPixelType("100px", 0.5, 750), 50);
}

// Whole JSON objects are compared, so an extra key, such as a null "data" in the bare success,
// would fail.
TEST(VNZeliCallbackUtilityTest, ResultsHaveTheirTypeCodeAndMessage) {
  EXPECT_EQ(VNZeliCallbackUtility::successResult({{"a", 1}}), json({{"type", "success"}, {"data", {{"a", 1}}}}));
  EXPECT_EQ(VNZeliCallbackUtility::success(), json({{"type", "success"}}));
  // Without a message of its own, code -1 brings the text "invalid argument".
  EXPECT_EQ(VNZeliCallbackUtility::errorResult(-1), json({{"type", "fail"}, {"code", -1}, {"message", "invalid argument"}}));
  EXPECT_EQ(VNZeliCallbackUtility::errorResult(-100, "late"), json({{"type", "fail"}, {"code", -100}, {"message", "late"}}));
  EXPECT_EQ(VNZeliCallbackUtility::errorMessageWithPluginName("mapSearch", "AmapSDK", 1802, "t"), "[mapSearch:AmapSDK:1802]t");
}
