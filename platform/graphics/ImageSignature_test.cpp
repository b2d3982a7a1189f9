/*
 * Checks the signature tests against hand-made headers, whole ones beside copies cut short or
 * altered.
 */
#include "platform/graphics/ImageSignature.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ImageSignature, WebPAndISOBrands) {
  // The s suffix keeps the embedded zero bytes; a plain literal would end at the first one.
  EXPECT_TRUE(imageSignatureIsWebP(bytes("RIFF\x10\0\0\0WEBP"s)));
  EXPECT_FALSE(imageSignatureIsWebP(bytes("RIFF\x10\0\0\0WEB"s)));
  // The explicit length 4 keeps the leading zeros likewise.
  EXPECT_EQ(imageSignatureISOBrand(bytes(std::string("\0\0\0\x18", 4) + "ftypheic")), "heic");
  EXPECT_EQ(imageSignatureISOBrand(bytes(std::string("\0\0\0\x18", 4) + "ftyphei")), std::nullopt);
  EXPECT_EQ(imageSignatureISOBrand(bytes(std::string("\0\0\0\x18", 4) + "moovheic")), std::nullopt);
  EXPECT_TRUE(imageSignatureHasBytes(bytes("GIF89a"), 0, "GIF8"));
  EXPECT_FALSE(imageSignatureHasBytes(bytes("GI"), 0, "GIF8"));
}

}  // namespace
