/*
 * Checks what a bitmap answers without any real picture: the format guessed from leading bytes,
 * its JSON identity, and the results of saving or encoding nothing.
 */
#include "plugins/core/nview/ZPBitmapObj.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// Two bytes are enough for TIFF and JPEG, while RIFF also needs WEBP at offset 8, so a WAVE file
// or a bare RIFF header gives an empty type.
TEST(ZPBitmapObjTest, SniffsTheFormatFromTheFirstBytes) {
  struct Case {
    std::vector<uint8_t> data;
    std::string type;
  } cases[] = {
      {{0x47, 0x49, 0x46}, "gif"},
      {{0x49, 0x49}, "tiff"},
      {{0x4D, 0x4D}, "tiff"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, "webp"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, ""},
      {{'R', 'I', 'F', 'F'}, ""},
      {{0x89, 'P', 'N', 'G'}, "png"},
      {{0xFF, 0xD8}, "jpeg"},
      {{0x00}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ZPBitmapObj::contentTypeForImageData(c.data), c.type) << c.type;
}

TEST(ZPBitmapObjTest, DescribesItselfOnlyWithAnId) {
  ZPBitmapObj bitmap;
  EXPECT_TRUE(bitmap.toJSON().is_null());
  bitmap.setUuid("u1");
  EXPECT_EQ(bitmap.toJSON(), nlohmann::json::parse(R"({"__id__":"u1","id":null})"));
  bitmap.setCreateId("page");
  EXPECT_EQ(bitmap.toJSON(), nlohmann::json::parse(R"({"__id__":"u1","id":"page"})"));
}

TEST(ZPBitmapObjTest, NoPictureSavesNothing) {
  ZPBitmapObj bitmap;
  nlohmann::json meta;
  // No file is recorded either, so there is nothing to load on demand.
  EXPECT_EQ(bitmap.saveToFile("/tmp/never-written.png", true, 0, 1, meta), ZPBitmapObj::kNoImageData);
  EXPECT_FALSE(bitmap.toBase64Data());
}
