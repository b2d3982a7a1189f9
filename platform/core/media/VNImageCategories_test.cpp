/*
 * Makes small pictures with known sizes and colours, runs them through the helpers and compares
 * sizes, tags, single pixels or encoded lengths. Most checks turn a result into text, so a missing
 * picture shows up as "none" in a failed comparison instead of being dereferenced. Pictures are
 * written to a temporary folder and read back as bytes, which is the form the decoding helpers
 * take.
 */
#include "platform/core/media/VNImageCategories.h"

#include <gtest/gtest.h>

#include "platform/core/media/VNImage.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/foundation/FileUtil.h"
#include "platform/testing/ClaimedPicture.h"
#include "platform/testing/LimitsScope.h"
#include "platform/testing/TempDir.h"

namespace {
// The file name depends on the format alone, so a second picture of one format overwrites the
// first; the bytes returned earlier are not affected.
std::vector<uint8_t> picture(const TempDir& dir, int w, int h, const std::string& format, int orientation = 1,
                             bool alpha = false) {
  const std::string path = dir.file("p." + format);
  EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, format, orientation, alpha));
  return readFileBytes(path).value_or(std::vector<uint8_t>{});
}

std::string sizeOf(const std::optional<VNImage>& image) {
  return image ? std::to_string(image->width()) + "x" + std::to_string(image->height()) : "none";
}

// The pixel's RGB as "r,g,b".
std::string pixelAt(const VNImage& image, int64_t x, int64_t y) {
  auto rgba = image.rgbaPixels();
  // Rows follow each other without gaps, four bytes a pixel: in a picture 80 wide, pixel (40, 5)
  // starts at (5 * 80 + 40) * 4 = 1760.
  const size_t i = static_cast<size_t>((y * image.width() + x) * 4);
  return std::to_string(rgba[i]) + "," + std::to_string(rgba[i + 1]) + "," + std::to_string(rgba[i + 2]);
}
}  // namespace

TEST(VNImageCategories, FormatSniff) {
  TempDir dir;
  EXPECT_EQ(vn_imageFormat(picture(dir, 8, 8, "jpg")), VNImageFormatJPEG);
  EXPECT_EQ(vn_imageFormat(picture(dir, 8, 8, "png")), VNImageFormatPNG);
  EXPECT_EQ(vn_imageFormat(picture(dir, 8, 8, "gif")), 3);
  // Twelve bytes with a zero length field are enough, because the sniff looks at the signature and
  // does not decode.
  EXPECT_EQ(vn_imageFormat({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}), VNImageFormatWebP);
  EXPECT_EQ(vn_imageFormat({'h', 'e', 'l', 'l', 'o'}), VNImageFormatUndefined);
  EXPECT_EQ(vn_imageFormat({}), VNImageFormatUndefined);
}

TEST(VNImageCategories, DecodesAndRejectsNonPictures) {
  TempDir dir;
  EXPECT_EQ(sizeOf(VNImage::imageWithData(picture(dir, 30, 20, "png"))), "30x20");
  EXPECT_EQ(sizeOf(VNImage::imageWithData({'n', 'o', 'p', 'e'})), "none");
  EXPECT_EQ(sizeOf(VNImage::imageWithData({})), "none");
}

TEST(VNImageCategories, PicturesWithMorePixelsThanAllowedAreRefusedBeforeDecoding) {
  const auto claimed = pngClaimingSize(100000, 100000);
  EXPECT_EQ(sizeOf(VNImage::imageWithData(claimed)), "none");
  EXPECT_EQ(sizeOf(imageFromeData(claimed, 4096)), "none");
  ResourceLimits limits;
  // The product is 10,000,000,000, too large for a 32-bit int, so the first factor is widened. The
  // limit equals the claimed pixel count, which shows that a picture exactly at the limit is
  // accepted.
  limits.picturePixels = int64_t{100000} * 100000;
  LimitsScope scope(limits);
  // Within the limit only its header is read, so it is a picture until its pixels are asked for.
  EXPECT_EQ(sizeOf(VNImage::imageWithData(claimed)), "100000x100000");
}

TEST(VNImageCategories, LargePicturesAreDecodedAtTheWorkingWidth) {
  TempDir dir;
  auto data = picture(dir, 5000, 100, "jpg");
  auto full = VNImage::imageWithData(data);
  ASSERT_TRUE(full);
  EXPECT_TRUE(shouldCompress(*full));
  auto small = imageFromeData(std::vector<uint8_t>(data), VNImageMaxWorkingWidth);  // its bytes are gone at once
  // The height follows the aspect ratio: 100 * 4096 / 5000 = 81.92, rounded to 82.
  EXPECT_EQ(sizeOf(small), "4096x82");
  EXPECT_FALSE(shouldCompress(*small));
  // Asking for the pixels forces the lazy decode after the temporary bytes are destroyed, so the
  // picture must have kept what it needs.
  EXPECT_EQ(small->rgbaPixels().size(), 4096u * 82 * 4);
  // Scaled again, it is decoded from the file at the final size.
  EXPECT_EQ(sizeOf(rotationWithAngle(*small, 90, CGSizeMake(1000, 20))), "20x1000");
  EXPECT_EQ(sizeOf(imageFromeData(picture(dir, 300, 100, "png"), 4096)), "300x100");  // never enlarged
}

TEST(VNImageCategories, OrientationTagIsAppliedToThePixels) {
  TempDir dir;
  // Tag 6: the stored picture is shown turned 90 degrees clockwise.
  auto image = VNImage::imageWithData(picture(dir, 40, 20, "jpg", 6));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->orientation(), 6);
  auto up = adjustOrientationUp(*image);
  EXPECT_EQ(sizeOf(up), "20x40");
  // The tag goes back to 1 along with the turned pixels; if it stayed 6, a viewer would turn the
  // picture a second time.
  EXPECT_EQ(up.orientation(), 1);
  // Scaling keeps the upright picture (the straight-to-size decode turns it too).
  EXPECT_EQ(sizeOf(rotationWithAngle(up, 0, CGSizeMake(10, 20))), "10x20");
}

TEST(VNImageCategories, RotationScalesThenTurns) {
  TempDir dir;
  auto image = VNImage::imageWithData(picture(dir, 100, 80, "png"));
  ASSERT_TRUE(image);
  struct Case {
    double angle;
    CGSize zoom;
    std::string size;
  };
  const std::vector<Case> cases = {
      {0, {100, 80}, "100x80"}, {0, {50, 40}, "50x40"},   {90, {50, 40}, "40x50"},
      {180, {50, 40}, "50x40"}, {270, {100, 80}, "80x100"}, {45, {50, 40}, "50x40"},
  };
  // The zoom names the size before the turn, so 50x40 at 90 degrees ends as 40x50, while 45
  // degrees only scales.
  for (const auto& c : cases) EXPECT_EQ(sizeOf(rotationWithAngle(*image, c.angle, c.zoom)), c.size) << c.angle;

  // The fixture's left half is dark blue, its right half bright: after 90 degrees clockwise
  // the left half is on top.
  auto turned = rotationWithAngle(*image, 90, CGSizeMake(100, 80));
  ASSERT_TRUE(turned);
  // The text after the last comma is the blue value. The turned picture is 80 wide and 100 high,
  // so row 5 lies in the former left half and row 95 in the former right half.
  EXPECT_EQ(pixelAt(*turned, 40, 5).substr(pixelAt(*turned, 40, 5).rfind(',') + 1), "40");
  EXPECT_EQ(pixelAt(*turned, 40, 95).substr(pixelAt(*turned, 40, 95).rfind(',') + 1), "220");
}

TEST(VNImageCategories, CroppingIsCutBackToTheEdges) {
  TempDir dir;
  auto image = VNImage::imageWithData(picture(dir, 100, 80, "png"));
  ASSERT_TRUE(image);
  EXPECT_EQ(sizeOf(imageByCroppingToRect(*image, CGRectMake(10, 10, 30, 20))), "30x20");
  // The rect reaches to 140 and 120, and is cut back to the edges at 100 and 80, which leaves
  // 10x10.
  EXPECT_EQ(sizeOf(imageByCroppingToRect(*image, CGRectMake(90, 70, 50, 50))), "10x10");
  // Starting at x = 100 puts both edges on the right border, so no column is left.
  EXPECT_EQ(sizeOf(imageByCroppingToRect(*image, CGRectMake(100, 0, 10, 10))), "none");
  // Pixel (99, 79) is the last one, which would reveal an offset wrong by one.
  EXPECT_EQ(pixelAt(*imageByCroppingToRect(*image, CGRectMake(99, 79, 1, 1)), 0, 0), pixelAt(*image, 99, 79));
}

TEST(VNImageCategories, EncodingsDecodeAgain) {
  TempDir dir;
  auto image = VNImage::imageWithData(picture(dir, 64, 48, "png", 1, true));
  ASSERT_TRUE(image);
  auto png = VNImagePNGRepresentation(*image);
  ASSERT_TRUE(png);
  EXPECT_EQ(vn_imageFormat(*png), VNImageFormatPNG);
  EXPECT_TRUE(VNImage::imageWithData(*png)->hasAlpha());

  auto best = VNImageJPEGRepresentation(*image, 1), worst = VNImageJPEGRepresentation(*image, 0);
  ASSERT_TRUE(best && worst);
  EXPECT_EQ(vn_imageFormat(*best), VNImageFormatJPEG);
  // Both encodings come from the same picture, so the quality alone accounts for the difference in
  // length.
  EXPECT_LT(worst->size(), best->size());
  auto decoded = VNImage::imageWithData(*best);
  EXPECT_EQ(sizeOf(decoded), "64x48");
  // The transparent lower half turns white, not black.
  EXPECT_EQ(pixelAt(*decoded, 32, 40).substr(0, 2), "25");
}

TEST(VNImageCategories, CompressingDataBringsItUnderTheLimit) {
  TempDir dir;
  const auto png = picture(dir, 640, 480, "png");
  ASSERT_GT(png.size(), 3000u);
  EXPECT_EQ(compressImageData(png, png.size()), png);  // fits already: unchanged
  // One byte under the original length is the smallest step that forces a new encoding; 3000 asks
  // for a much smaller result.
  for (size_t limit : {png.size() - 1, size_t{3000}}) {
    auto small = compressImageData(png, limit);
    ASSERT_TRUE(small) << limit;
    EXPECT_LE(small->size(), limit);
    EXPECT_TRUE(VNImage::imageWithData(*small)) << limit;
  }
  // JPEG headers alone take more than 10 bytes, so every quality and width is tried before the
  // empty answer.
  EXPECT_FALSE(compressImageData(png, 10));  // nothing is that small
  // These bytes exceed the limit, so they must be decoded, and that fails; under a limit of 5000
  // or more they would come back unchanged.
  EXPECT_FALSE(compressImageData(std::vector<uint8_t>(5000, 7), 1000));
}
