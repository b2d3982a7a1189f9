/*
 * Pins down how page values enter scripts and how page points are read. The script tests compare
 * exact output, since that text is run by the pages. The coordinate tests cover JSON points,
 * lists, and texts in longitude, latitude order, along with the input each reader refuses.
 */
#include "plugins/location/ZPMapScript.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "plugins/location/ZPMapCoordinate.h"

TEST(ZPMapScript, QuotedTextsCannotLeaveTheirLiteral) {
  struct Case {
    std::string in, out;
  };
  // Each pair holds the raw text and its escaped form. The last entry would end the literal and
  // call alert if its two quotes came out bare.
  const Case cases[] = {
      {"m1", "m1"},
      {"plain-id_42.x", "plain-id_42.x"},
      {"中文", "中文"},
      {"m'1", "m\\'1"},
      {"a\"b", "a\\\"b"},
      {"back\\slash", "back\\\\slash"},
      {"line\nbreak\r", "line\\nbreak\\r"},
      {"tab\t", "tab\\t"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"sep\xE2\x80\xA8par\xE2\x80\xA9", "sep\\u2028par\\u2029"},
      {"');alert(1);('", "\\');alert(1);(\\'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZPMapScript::quoted(c.in), c.out) << c.in;
}

TEST(ZPMapScript, FormatsAsPrintfWithTexts) {
  // fmt takes the width from the argument's type, so a 64-bit integer prints under a plain %d.
  EXPECT_EQ(ZPMapScript::format("f('%@', %d, %f)", std::string("x"), int64_t{12}, 1.5), "f('x', 12, 1.500000)");
}

TEST(ZPMapCoordinate, PagePointsReadNumbersAndNumericTextsAndRefuseTheRest) {
  using json = nlohmann::json;
  auto p = ZPMapCoordinate::pointWithJSON({{"longitude", "116.4"}, {"latitude", 39.9}});
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->longitude, 116.4);
  EXPECT_DOUBLE_EQ(p->latitude, 39.9);
  // An object is accepted even when its fields are poor: true reads as 1 and an array as 0.
  auto partial = ZPMapCoordinate::pointWithJSON({{"longitude", true}, {"latitude", json::array()}});
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->longitude, 1);
  EXPECT_EQ(partial->latitude, 0);
  EXPECT_FALSE(ZPMapCoordinate::pointWithJSON(json::array({1, 2})));
  // Texts that parse to no finite number refuse the whole point.
  EXPECT_FALSE(ZPMapCoordinate::pointWithJSON({{"longitude", "nan"}, {"latitude", 1}}));
  EXPECT_FALSE(ZPMapCoordinate::pointWithJSON({{"longitude", "inf"}, {"latitude", 1}}));
  EXPECT_EQ(ZPMapCoordinate::pointWithLongitude(116.4, 39.9).JSObject(),
            "function (){    var point = new vexo.maps.Point(116.400000, 39.900000);    return point;    }()");

  // Only the object becomes a point; the text and the bare number are skipped without failing the
  // list.
  auto list = ZPMapCoordinate::arrayWithJSON(json::array({{{"longitude", 1}, {"latitude", 2}}, "x", 5}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 1u);
  EXPECT_FALSE(ZPMapCoordinate::arrayWithJSON(json::object()));

  // The third number is ignored, leaving one point.
  auto three = ZPMapCoordinate::coordinateListString2Array("1,2,3");
  ASSERT_TRUE(three);
  ASSERT_EQ(three->size(), 1u);
  EXPECT_EQ((*three)[0].longitude, 1);
  EXPECT_EQ((*three)[0].latitude, 2);
  EXPECT_FALSE(ZPMapCoordinate::coordinateListString2Array(""));

  size_t count = 0;
  // The piece "7" has no latitude and is left out of both the count and the result.
  auto coords = ZPMapCoordinate::coordinatesForString("116.1,39.1;116.2,39.2;7", &count, ";");
  EXPECT_EQ(count, 2u);
  ASSERT_EQ(coords.size(), 2u);
  EXPECT_DOUBLE_EQ(coords[1].latitude, 39.2);
  EXPECT_DOUBLE_EQ(coords[1].longitude, 116.2);
  auto back = ZPMapCoordinate::coordinateListWithCoords(coords.data(), coords.size());
  EXPECT_DOUBLE_EQ(back[0].longitude, 116.1);
  EXPECT_TRUE(ZPMapCoordinate::array2CLCoordinatesAlloc({}).empty());
}
