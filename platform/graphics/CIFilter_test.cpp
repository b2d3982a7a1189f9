/*
 * Checks filters and image placement by their results: small pictures of known bytes go in, and
 * extents, single pixels or encoded JSON are compared. Colour cases run through a helper that
 * looks the filter up by name, sets its defaults and input, and renders the whole output extent.
 * Geometry and compositing cases build images directly and render chosen rectangles. Extents are
 * in y-up filter space while pixel lookups count rows from the top, so the two must be converted
 * when reading an expectation.
 */
#include "platform/graphics/CIFilter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIImage.h"

namespace {

std::shared_ptr<CIImage> solidCIImage(int w, int h, std::array<uint8_t, 4> rgba) {
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), rgba.begin(), rgba.end());
  return CIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// A 2 x 2 picture: red, green on top; blue, white below.
std::shared_ptr<CIImage> quad() {
  // Bytes run row by row from the top, so in filter space red covers y from 1 to 2 and blue covers
  // y from 0 to 1.
  return CIImage::imageWithCGImage(CGImage::withPixels(
      2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
}

std::string rgba(const CGImage& image, int x, int y) {
  auto p = image.pixelAt(x, y);
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Null means either an unknown filter name or no output image. Rendering the output's own extent
// puts pixel (0, 0) at its top left corner wherever that extent lies.
std::shared_ptr<CGImage> through(const std::string& name, const std::shared_ptr<CIImage>& in) {
  auto filter = CIFilter::filterWithName(name);
  if (!filter) return nullptr;
  filter->setDefaults();
  filter->setValue(in, kCIInputImageKey);
  auto out = filter->outputImage();
  return out ? CIContext::contextWithOptions()->createCGImage(*out, out->extent()) : nullptr;
}

// The expectations are exact bytes, so a change in rounding shows up here. Inverting 10 gives 255
// - 10 = 245; sRGB 128 is about 0.216 in linear light, which is byte 55, and the reverse case
// brings 55 back to 128.
TEST(CIFilterTest, ExactColourFilters) {
  struct Case {
    const char* name;
    std::array<uint8_t, 4> in;
    const char* out;
  } cases[] = {
      {"CIColorInvert", {10, 20, 30, 255}, "245,235,225,255"},
      {"CISRGBToneCurveToLinear", {128, 128, 128, 255}, "55,55,55,255"},
      {"CILinearToSRGBToneCurve", {55, 55, 55, 255}, "128,128,128,255"},
      {"CIPhotoEffectMono", {255, 0, 0, 255}, "54,54,54,255"},
      {"CIColorMonochrome", {255, 255, 255, 255}, "255,244,162,255"},
  };
  for (const auto& c : cases) {
    auto out = through(c.name, solidCIImage(3, 2, c.in));
    // A fatal check, because the next line dereferences the result.
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(rgba(*out, 1, 1), c.out) << c.name;
  }
}

TEST(CIFilterTest, NamesInputsAndUnknownFilters) {
  EXPECT_EQ(CIFilter::filterWithName("CISepiaTone"), nullptr);
  auto blur = CIFilter::filterWithName("CIGaussianBlur");
  ASSERT_TRUE(blur);
  EXPECT_EQ(blur->attribute(kCIAttributeFilterName), "CIGaussianBlur");
  EXPECT_EQ(blur->attribute(kCIAttributeFilterDisplayName), "Gaussian Blur");
  EXPECT_EQ(blur->inputKeys(), (std::vector<std::string>{"inputImage", "inputRadius"}));
  // A new filter holds no radius until setDefaults runs; an unset input reads back as monostate.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(blur->valueForKey(kCIInputRadiusKey)));
  blur->setDefaults();
  EXPECT_EQ(std::get<double>(blur->valueForKey(kCIInputRadiusKey)), 10);
  auto copy = blur->copy();
  copy->setValue(2.0, kCIInputRadiusKey);
  EXPECT_EQ(std::get<double>(blur->valueForKey(kCIInputRadiusKey)), 10) << "copies are independent";
  EXPECT_EQ(blur->outputImage(), nullptr) << "no input image";
  for (const char* effect : {"Chrome", "Fade", "Instant", "Mono", "Noir", "Process", "Tonal", "Transfer"})
    EXPECT_TRUE(through(std::string("CIPhotoEffect") + effect, solidCIImage(1, 1, {90, 120, 200, 255}))) << effect;
}

TEST(CIFilterTest, GeometryKeepsTheYUpOrigin) {
  auto context = CIContext::contextWithOptions();
  auto image = quad();
  // Orientation 4 maps y to 2 - y here, so blue's centre goes from (0.5, 0.5) to (0.5, 1.5), the
  // top row.
  auto flipped = image->imageByApplyingOrientation(4);  // a vertical flip
  EXPECT_EQ(flipped->extent(), CGRectMake(0, 0, 2, 2));
  auto out = context->createCGImage(*flipped, flipped->extent());
  EXPECT_EQ(rgba(*out, 0, 0), "0,0,255,255") << "blue is now top left";
  // Orientation 6 maps (x, y) to (y, 2 - x): blue's centre (0.5, 0.5) lands at (0.5, 1.5), top
  // left, and red's (0.5, 1.5) at (1.5, 1.5), top right.
  auto right = image->imageByApplyingOrientation(6);  // stored turned left: shown turned clockwise
  out = context->createCGImage(*right, right->extent());
  EXPECT_EQ(rgba(*out, 0, 0), "0,0,255,255");
  EXPECT_EQ(rgba(*out, 1, 0), "255,0,0,255");
  auto moved = image->imageByApplyingTransform(CGAffineTransformMakeTranslation(5, 7));
  EXPECT_EQ(moved->extent(), CGRectMake(5, 7, 2, 2));
  // The moved picture covers y from 7 to 9, so a one-unit square at y = 8 takes in only the upper
  // row.
  EXPECT_EQ(rgba(*context->createCGImage(*moved, CGRectMake(5, 8, 1, 1)), 0, 0), "255,0,0,255") << "top row at max y";
  auto cropped = image->imageByCroppingToRect(CGRectMake(1, 0, 5, 5));
  EXPECT_EQ(cropped->extent(), CGRectMake(1, 0, 1, 2));
  // The rectangle is deliberately wider than the crop: column 0 has its centre at x = 0.5, left of
  // the crop's edge at 1, and stays clear.
  out = context->createCGImage(*cropped, CGRectMake(0, 0, 2, 2));
  EXPECT_EQ(rgba(*out, 0, 0), "0,0,0,0") << "outside the crop";
  EXPECT_EQ(rgba(*out, 1, 1), "255,255,255,255");
  auto scaled = CIFilter::filterWithName("CIAffineTransform");
  scaled->setValue(image, kCIInputImageKey);
  scaled->setValue(CGAffineTransformMakeScale(2, 2), kCIInputTransformKey);
  EXPECT_EQ(scaled->outputImage()->extent(), CGRectMake(0, 0, 4, 4));
}

TEST(CIFilterTest, CompositeBlurAndPixellate) {
  auto context = CIContext::contextWithOptions();
  // The half-transparent pixel is moved to x = 1, so the left column tests a clear top and the
  // right column a real blend.
  auto half = solidCIImage(1, 1, {255, 0, 0, 128})->imageByApplyingTransform(CGAffineTransformMakeTranslation(1, 0));
  auto over = half->imageByCompositingOverImage(*solidCIImage(2, 1, {0, 0, 255, 255}));
  EXPECT_EQ(over->extent(), CGRectMake(0, 0, 2, 1));
  auto out = context->createCGImage(*over, over->extent());
  EXPECT_EQ(rgba(*out, 0, 0), "0,0,255,255");
  // Coverage on top is 128/255 and the blue below is opaque, so red is 255 * 128/255 = 128, blue
  // is the remaining 127 and alpha is full.
  EXPECT_EQ(rgba(*out, 1, 0), "128,0,127,255");

  auto blur = CIFilter::filterWithName("CIGaussianBlur");
  blur->setValue(solidCIImage(10, 10, {200, 100, 50, 255}), kCIInputImageKey);
  blur->setValue(2.0, kCIInputRadiusKey);
  auto blurred = blur->outputImage();
  // Three deviations of 2 add 6 units per side: the origin goes to -6 and the side to 10 + 2 * 6 =
  // 22.
  EXPECT_EQ(blurred->extent(), CGRectMake(-6, -6, 22, 22)) << "three deviations each side";
  out = context->createCGImage(*blurred, CGRectMake(0, 0, 10, 10));
  EXPECT_EQ(rgba(*out, 5, 5), "200,100,50,255") << "the middle of a flat area stays";
  EXPECT_LT(out->pixelAt(0, 0)[3], 255) << "the edge fades";

  // Cells of 2 from (1, 1): the pixel columns 1-2 share the colour of their middle.
  std::vector<uint8_t> ramp;
  // Red encodes the column and green the row, so no two source pixels match and equal output
  // pixels must come from one cell.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ramp.insert(ramp.end(), {uint8_t(x * 60), uint8_t(y * 60), 0, 255});
  auto pixellate = CIFilter::filterWithName("CIPixellate");
  pixellate->setDefaults();
  pixellate->setValue(CIImage::imageWithCGImage(CGImage::withPixels(4, 4, ramp)), kCIInputImageKey);
  pixellate->setValue(CIVector{1, 1}, kCIInputCenterKey);
  pixellate->setValue(2.0, kCIInputScaleKey);
  out = context->createCGImage(*pixellate->outputImage(), CGRectMake(0, 0, 4, 4));
  // The cell spans 1 to 3 on both axes. In a picture 4 high that is rows 1 and 2 counted from
  // either end, so both pixels fall in it, while (0, 0) belongs to a neighbouring cell.
  EXPECT_EQ(rgba(*out, 1, 1), rgba(*out, 2, 2));
  EXPECT_NE(rgba(*out, 0, 0), rgba(*out, 1, 1));
}

TEST(CIFilterTest, CodingKeepsNumbersAndTransformsNotVectors) {
  auto filter = CIFilter::filterWithName("CIPixellate");
  filter->setDefaults();
  filter->setValue(4.0, kCIInputScaleKey);
  auto coded = filter->encodeWithCoder();
  // The exact text works because nlohmann::json sorts object keys by default; the scale prints as
  // 4.0 because it is stored as a double.
  EXPECT_EQ(coded.dump(), R"({"$class":"CIFilter","CIFilterName":"CIPixellate","inputScale":4.0})");
  auto back = CIFilter::initWithCoder(coded);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::get<double>(back->valueForKey(kCIInputScaleKey)), 4);
  auto affine = CIFilter::filterWithName("CIAffineTransform");
  affine->setValue(CGAffineTransformMakeTranslation(3, 4), kCIInputTransformKey);
  back = CIFilter::initWithCoder(affine->encodeWithCoder());
  EXPECT_EQ(std::get<CGAffineTransform>(back->valueForKey(kCIInputTransformKey)), CGAffineTransformMakeTranslation(3, 4));
  EXPECT_EQ(CIFilter::initWithCoder(nlohmann::json{{"CIFilterName", "Nope"}}), nullptr);
  // A known filter with a value of the wrong type fails as a whole; it does not come back with
  // that input left out.
  EXPECT_EQ(CIFilter::initWithCoder(nlohmann::json{{"CIFilterName", "CIPixellate"}, {"inputScale", "x"}}), nullptr);
}

}  // namespace
