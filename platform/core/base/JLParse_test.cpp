/*
 * Checks the length reader over a table of JSON kinds and units, then the inverted answer of
 * getMeasure and its output argument.
 */
#include "platform/core/base/JLParse.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(JLParse, LengthNotation) {
  struct Case {
    nlohmann::json value;
    std::optional<double> points;  // against a reference of 800
  };
  // "12em" has a number but an unknown unit, while "nan" is accepted by strtod and fails only the
  // finite check.
  const std::vector<Case> cases = {
      {500, 500.0},      {"500", 500.0},  {"500px", 500.0}, {" 12.5px ", 12.5}, {"50%", 400.0},
      {"0", 0.0},        {-3, -3.0},      {true, 1.0},      {"auto", std::nullopt}, {"12em", std::nullopt},
      {"", std::nullopt}, {nullptr, std::nullopt}, {nlohmann::json::object(), std::nullopt}, {"nan", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JL_Parse_GetMeasurement(c.value, 800), c.points) << c.value.dump();
}

TEST(JLParse, GetMeasureAnswersYESForTextThatIsNoLength) {
  // Starts at a value none of the calls yields, so the first check proves an assignment.
  double value = -1;
  EXPECT_FALSE(getMeasure("25%", 200, value));
  EXPECT_EQ(value, 50);
  EXPECT_FALSE(getMeasure("12px", 200, value));
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(getMeasure("wide", 200, value));
  EXPECT_EQ(value, 12);  // left alone
}
