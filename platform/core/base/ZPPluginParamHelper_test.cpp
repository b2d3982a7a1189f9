/*
 * Checks the typed reads with a table that runs each page value through every basic read, then
 * covers dictionary, array and rectangle access separately. The defaults are values that a
 * successful read in the table does not give by accident, so a returned default can be told from a
 * converted value. The labels are printed on failure to identify the row.
 */
#include "platform/core/base/ZPPluginParamHelper.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// One row per page value: what each typed read gives with the defaults "d", false / true,
// -7 and -0.5. Booleans and numbers are one kind.
struct Row {
  const char* label;
  json value;
  std::string asString;
  // The same value read with each default. When the columns differ, the default came back, as for
  // text; when they agree, the value itself decided, as for 0, which is false in both.
  bool asBoolFromFalse, asBoolFromTrue;
  // Can disagree with the boolean columns: 0.5 truncates to 0 here but is still true there.
  int64_t asInt;
  double asFloat;
  bool isNumber;
};

// The limits that out-of-range numbers must saturate to.
const int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();

// The last rows sit around the int64 limit. 9223372036854775808 is one past the maximum and must
// give the maximum, not wrap to a negative number.
const Row kRows[] = {
    {"missing (null)", json(), "d", false, true, -7, -0.5, false},
    {"text", json("5"), "5", false, true, -7, -0.5, false},
    {"empty text", json(""), "", false, true, -7, -0.5, false},
    {"object", json::object(), "d", false, true, -7, -0.5, false},
    {"array", json::array({1}), "d", false, true, -7, -0.5, false},
    {"true", json(true), "d", true, true, 1, 1.0, true},
    {"false", json(false), "d", false, false, 0, 0.0, true},
    {"zero", json(0), "d", false, false, 0, 0.0, true},
    {"two", json(2), "d", true, true, 2, 2.0, true},
    {"minus one", json(-1), "d", true, true, -1, -1.0, true},
    {"half", json(0.5), "d", true, true, 0, 0.5, true},
    {"2.9 truncates", json(2.9), "d", true, true, 2, 2.9, true},
    {"-2.9 truncates", json(-2.9), "d", true, true, -2, -2.9, true},
    {"0.0", json(0.0), "d", false, false, 0, 0.0, true},
    {"large float", json(9.21e18), "d", true, true, 9210000000000000000, 9.21e18, true},
    {"float past int64", json(1e30), "d", true, true, kMax, 1e30, true},
    {"float below int64", json(-1e30), "d", true, true, kMin, -1e30, true},
    {"int64 max", json(kMax), "d", true, true, kMax, 9223372036854775807.0, true},
    {"unsigned past int64", json::parse("18446744073709551615"), "d", true, true, kMax, 18446744073709551615.0, true},
    {"2^63", json::parse("9223372036854775808"), "d", true, true, kMax, 9223372036854775808.0, true},
};

TEST(ZPPluginParamHelperTest, TypedReadsWithDefaults) {
  for (const auto& r : kRows) {
    EXPECT_EQ(ZPPluginParamHelper::getStringValue(r.value, "d"), r.asString) << r.label;
    EXPECT_EQ(ZPPluginParamHelper::getBoolValue(r.value, false), r.asBoolFromFalse) << r.label;
    EXPECT_EQ(ZPPluginParamHelper::getBoolValue(r.value, true), r.asBoolFromTrue) << r.label;
    EXPECT_EQ(ZPPluginParamHelper::getIntValue(r.value, -7), r.asInt) << r.label;
    // Compares with a tolerance of a few units in the last place. The int64 maximum has no exact
    // double and rounds to 2^63, which the expected literal does too.
    EXPECT_DOUBLE_EQ(ZPPluginParamHelper::getFloatValue(r.value, -0.5), r.asFloat) << r.label;
    EXPECT_EQ(ZPPluginParamHelper::isNumber(r.value), r.isNumber) << r.label;
  }
}

TEST(ZPPluginParamHelperTest, NaNAndInfinityReadAsTheIntDefault) {
  // nlohmann::json keeps NaN and infinity as float values in memory, so these reach the finite
  // check in getIntValue and not its final fallback.
  for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(ZPPluginParamHelper::getIntValue(json(d), -7), -7) << d;
}

TEST(ZPPluginParamHelperTest, DictionaryReadsGoThroughTheSameRules) {
  // One value of each basic kind, so that a read of the wrong kind can be tested on a key that
  // exists.
  const json dict = {{"s", "text"}, {"b", true}, {"n", 3.7}, {"z", 0}};
  EXPECT_EQ(ZPPluginParamHelper::getStringValueInDict(dict, "s", "d"), "text");
  // A number is not turned into text: the key is present, yet the default comes back.
  EXPECT_EQ(ZPPluginParamHelper::getStringValueInDict(dict, "n", "d"), "d");
  EXPECT_EQ(ZPPluginParamHelper::getStringValueInDict(dict, "missing", "d"), "d");
  EXPECT_EQ(ZPPluginParamHelper::getIntValueInDict(dict, "b", -7), 1);
  EXPECT_EQ(ZPPluginParamHelper::getIntValueInDict(dict, "n", -7), 3);
  EXPECT_TRUE(ZPPluginParamHelper::getBoolValueInDict(dict, "n", false));
  // A stored 0 wins over the default of true, which shows that a present value is not mistaken for
  // a missing one.
  EXPECT_FALSE(ZPPluginParamHelper::getBoolValueInDict(dict, "z", true));
  EXPECT_DOUBLE_EQ(ZPPluginParamHelper::getFloatValueInDict(dict, "b", -0.5), 1.0);
  // Null, a text and an array that contains the key as an element: none is an object, so each must
  // read as if the key were missing.
  for (const json& notADict : {json(), json("s"), json::array({"s", "text"})}) {
    EXPECT_EQ(ZPPluginParamHelper::getStringValueInDict(notADict, "s", "d"), "d") << notADict;
    EXPECT_EQ(ZPPluginParamHelper::getIntValueInDict(notADict, "b", -7), -7) << notADict;
    EXPECT_TRUE(ZPPluginParamHelper::member(notADict, "s").is_null()) << notADict;
  }
}

TEST(ZPPluginParamHelperTest, ArraySlotsOutOfRangeAreNull) {
  const json args = json::array({"cb", 2});
  EXPECT_EQ(ZPPluginParamHelper::at(args, 0), json("cb"));
  EXPECT_EQ(ZPPluginParamHelper::at(args, 1), json(2));
  // Index 2 is the first one past the end of a two-slot array.
  EXPECT_TRUE(ZPPluginParamHelper::at(args, 2).is_null());
  // A key that looks like an index does not make an object readable as an array.
  EXPECT_TRUE(ZPPluginParamHelper::at(json::object({{"0", 1}}), 0).is_null());
  EXPECT_TRUE(ZPPluginParamHelper::at(json(), 0).is_null());
}

TEST(ZPPluginParamHelperTest, PageRectanglesReadAgainstAReferenceSize) {
  // Width and height differ so that a percentage taken from the wrong axis shows: "50%" of the
  // width is 100 and "25%" of the height is 25.
  const CGSize size = CGSizeMake(200, 100);
  struct Case {
    json value;
    bool error;
    CGRect rect;
  } cases[] = {
      {json::object(), false, CGRectMake(0, 0, 200, 100)},
      {{{"left", 10}, {"top", "5px"}, {"width", "50%"}, {"height", "25%"}}, false, CGRectMake(10, 5, 100, 25)},
      {{{"left", "10%"}, {"top", nullptr}}, false, CGRectMake(20, 0, 200, 100)},
      {{{"width", "wide"}}, true, CGRectZero},
      {{{"top", json::array()}}, true, CGRectZero},
      {"0,0,10,10", true, CGRectZero},
      {nullptr, true, CGRectZero},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected flag, so the check below passes only if the call
    // really writes it, on success as well as on failure.
    bool error = !c.error;
    EXPECT_EQ(ZPPluginParamHelper::getValueFromJSRect(c.value, size, &error), c.rect) << c.value;
    EXPECT_EQ(error, c.error) << c.value;
  }
}

}  // namespace
