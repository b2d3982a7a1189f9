/*
 * Checks the filter classes from effect number to finished picture: the effect table, chained
 * filter names, processing order, copies, animated pictures and archives. Pixel checks send a
 * small one-coloured picture through a filter and compare one pixel as text, so the expected
 * numbers can be worked out by hand. Processing order is checked with block filters that append
 * their names to a log and pass the image on. Archives are written and read back, then fed in
 * damaged forms that must give null and a filled-in error.
 */
#include "editor/photo/filters/HXFilter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/photo/filters/HXFilterEffectType.h"
#include "editor/photo/filters/HXMutableFilter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/CIFilter.h"
#include "platform/graphics/CIImage.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"

using nlohmann::json;

namespace {

// Repeats one RGBA value w * h times. The default 4 x 3 size is large enough for pixel(), which
// reads the point (1, 1).
std::shared_ptr<UIImage> solid(std::array<uint8_t, 4> rgba, int w = 4, int h = 3) {
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), rgba.begin(), rgba.end());
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// Answers "none" for a null picture, so a filter that fails shows up as a mismatched string
// instead of a null dereference. The picture must be at least 2 x 2.
std::string pixel(const std::shared_ptr<UIImage>& image) {
  if (!image) return "none";
  auto p = image->CGImage()->pixelAt(1, 1);
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// A filter that only records that it ran.
std::shared_ptr<HXFilter> recording(std::vector<std::string>& log, std::string name) {
  // The log is captured by reference and must outlive the filter; the name is copied. Returning
  // the input itself keeps the picture unchanged along a chain.
  return HXFilter::filterWithBlock([&log, name](const std::shared_ptr<CIImage>& in) {
    log.push_back(name);
    return in;
  });
}

TEST(HXFilterEffectTypeTest, TheTable) {
  auto image = solid({1, 2, 3, 255});
  // Effects run from 1 to 12, so 0, 13 and -1 stand for no effect, just past the end and negative.
  // Each must fall back to "Original" and no filter.
  for (HXFilterEffectType type : {0, 13, -1}) {
    EXPECT_EQ(HXFilterNameForEffectType(type), "Original") << type;
    EXPECT_EQ(HXCIFilterNameForEffectType(type), std::nullopt) << type;
    EXPECT_EQ(HXFilterForEffectType(type), nullptr) << type;
    // Compares pointers, not pixels: without a filter the input comes back as the same object, not
    // as an equal copy.
    EXPECT_EQ(HXFilterImageForEffectType(image, type), image) << "the very same image for " << type;
  }
  EXPECT_EQ(HXFilterNameForEffectType(5), "Mono");
  EXPECT_EQ(HXFilterNameForEffectType(12), "Monochrome");
  EXPECT_EQ(HXCIFilterNameForEffectType(1), "CILinearToSRGBToneCurve");
  EXPECT_EQ(HXCIFilterNameForEffectType(10), "CISRGBToneCurveToLinear");
  for (HXFilterEffectType type = 1; type <= 12; ++type) {
    auto filter = HXFilterForEffectType(type);
    ASSERT_TRUE(filter) << type;
    EXPECT_EQ(filter->CIFilter()->name(), *HXCIFilterNameForEffectType(type));
    // Filters can be changed through setEnabled and setValue, so a shared instance would carry one
    // caller's settings over to another. `filter` is still alive here, so a new object can't reuse
    // its address.
    EXPECT_NE(HXFilterForEffectType(type), filter) << "a new filter per call";
  }
}

TEST(HXFilterEffectTypeTest, EffectsOnPixels) {
  // Effect 11 inverts each colour and keeps alpha: 255 - 10 = 245. Effect 10 turns sRGB 128 into
  // linear 55, and effect 1 takes 55 back to 128.
  struct Case {
    HXFilterEffectType type;
    std::array<uint8_t, 4> in;
    const char* out;
  } cases[] = {
      {11, {10, 20, 30, 255}, "245,235,225,255"},
      {10, {128, 128, 128, 255}, "55,55,55,255"},
      {1, {55, 55, 55, 255}, "128,128,128,255"},
  };
  for (const auto& c : cases) EXPECT_EQ(pixel(HXFilterImageForEffectType(solid(c.in), c.type)), c.out) << c.type;
  // Sub-filters act first: to linear (128 -> 55), then inverted (200).
  auto composite = HXFilterForCIFilterNames("CIColorInvert|CISRGBToneCurveToLinear");
  // A name with "|" has to give a composite; a plain filter would mean that the rest of the chain
  // was lost.
  ASSERT_TRUE(std::dynamic_pointer_cast<HXMutableFilter>(composite));
  // 255 - 55 = 200. Inverting first would give 127 and then 54 in linear light, so the value
  // proves the order.
  EXPECT_EQ(pixel(composite->UIImageByProcessingUIImage(solid({128, 128, 128, 255}))), "200,200,200,255");
  auto image = solid({1, 2, 3, 255});
  // Scale 2 and Right differ from the usual 1 and Up, so the output can only match if it takes
  // both over from the input.
  image = UIImage::imageWithCGImage(image->CGImage(), 2, UIImageOrientation::Right);
  auto out = HXFilterImageForEffectType(image, 11);
  EXPECT_EQ(out->scale(), 2);
  EXPECT_EQ(out->imageOrientation(), UIImageOrientation::Right);
}

// The first name becomes the composite's own filter and the later ones its sub-filters. An unknown
// later name is dropped, but an unknown first name makes the whole result null, even when a known
// one follows.
TEST(HXFilterEffectTypeTest, AChainedNameSkipsNamesOfNoFilter) {
  auto composite = std::dynamic_pointer_cast<HXMutableFilter>(
      HXFilterForCIFilterNames("CIColorInvert|CINoSuchFilter|CISRGBToneCurveToLinear"));
  ASSERT_TRUE(composite);
  ASSERT_EQ(composite->subFilters().size(), 1u);
  EXPECT_EQ(composite->subFilters()[0]->CIFilter()->name(), "CISRGBToneCurveToLinear");
  EXPECT_EQ(pixel(composite->UIImageByProcessingUIImage(solid({128, 128, 128, 255}))), "200,200,200,255");
  EXPECT_EQ(HXFilterForCIFilterNames("CINoSuchFilter|CIColorInvert"), nullptr);
}

TEST(HXFilterTest, ProcessingOrderEnabledAndEmpty) {
  auto input = CIImage::imageWithCGImage(solid({9, 9, 9, 255})->CGImage());
  std::vector<std::string> log;
  auto composite = HXMutableFilter::filterWithFilters({recording(log, "B"), recording(log, "C")});
  // Gives the composite a step of its own, logged as "A", beside its sub-filters "B" and "C". The
  // expected log puts it last, after both sub-filters in list order.
  composite->setFilterHandle([&log](const std::shared_ptr<CIImage>& in) {
    log.push_back("A");
    return in;
  });
  composite->imageByProcessingImage(input, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"B", "C", "A"}));

  log.clear();
  composite->setEnabled(false);
  // Disabled means passed through: the same image object comes back and no block runs. The single
  // filter below follows the same rule.
  EXPECT_EQ(composite->imageByProcessingImage(input), input);
  EXPECT_TRUE(log.empty()) << "a disabled composite skips its sub-filters";
  auto invert = HXFilter::filterWithCIFilterName("CIColorInvert");
  invert->setEnabled(false);
  EXPECT_EQ(invert->imageByProcessingImage(input), input);

  auto block = recording(log, "X");
  // isEmpty() doesn't count a block, so it can't be used to decide that a filter may be skipped.
  EXPECT_TRUE(block->isEmpty());
  block->imageByProcessingImage(input);
  EXPECT_EQ(log.back(), "X") << "empty, yet its block applies";
  EXPECT_TRUE(HXFilter::emptyFilter()->isEmpty());
  EXPECT_EQ(HXFilter::emptyFilter()->imageByProcessingImage(input), input);
  EXPECT_FALSE(HXFilter::filterWithCIImage(input)->isEmpty());
  // A composite is judged by its contents: holding only an empty filter it's still empty, while
  // one real sub-filter makes it non-empty.
  EXPECT_TRUE(HXMutableFilter::filterWithFilters({HXFilter::emptyFilter()})->isEmpty());
  EXPECT_FALSE(HXMutableFilter::filterWithFilters({HXFilter::filterWithCIFilterName("CIColorInvert")})->isEmpty());
  EXPECT_EQ(HXFilter::filterWithCIFilterName("CINoSuchFilter"), nullptr);
  // name() gives the readable form with a space, unlike the identifier "CIColorInvert" that
  // CIFilter()->name() answers.
  EXPECT_EQ(HXFilter::filterWithCIFilterName("CIColorInvert")->name(), "Color Invert");
}

TEST(HXFilterTest, CopiesShareTheOverlayButNotTheFilter) {
  auto overlay = CIImage::imageWithCGImage(solid({1, 1, 1, 255})->CGImage());
  auto filter = HXFilter::filterWithCIFilterName("CIGaussianBlur");
  filter->setOverlayImage(overlay);
  auto copy = filter->copy();
  EXPECT_EQ(copy->overlayImage(), overlay);
  // Each copy owns its CIFilter, so a value set on the copy leaves the original alone. The overlay
  // above is the same object in both.
  EXPECT_NE(copy->CIFilter(), filter->CIFilter());
  EXPECT_EQ(copy->name(), filter->name());
  auto composite = HXMutableFilter::filterWithFilters({filter});
  auto copied = std::dynamic_pointer_cast<HXMutableFilter>(composite->copy());
  ASSERT_TRUE(copied);
  // Copying a composite is shallow: changing a sub-filter through the copy changes it in the
  // original too.
  EXPECT_EQ(copied->subFilters()[0], filter) << "the same sub-filter objects";
}

TEST(HXFilterTest, AnimatedImagesFrameByFrame) {
  auto frames = std::vector<std::shared_ptr<UIImage>>{solid({10, 20, 30, 255}), solid({40, 50, 60, 255}),
                                                       solid({70, 80, 90, 255})};
  auto animation = UIImage::animatedImageWithImages(frames, 1.5);
  auto invert = HXFilter::filterWithCIFilterName("CIColorInvert");
  auto out = invert->UIImageByProcessingAnimatedUIImage(animation);
  ASSERT_EQ(out->images().size(), 3u);
  EXPECT_DOUBLE_EQ(out->duration(), 1.5);
  // The middle frame was 40, 50, 60, so inverted it reads 215, 205, 195. This also shows that the
  // frames kept their order.
  EXPECT_EQ(pixel(out->images()[1]), "215,205,195,255");
  // The second frame fails: the first frame alone, filtered, as a still picture.
  int calls = 0;
  // Returns null on the second call only and passes the other frames through unchanged, which is
  // why the surviving picture still reads 10, 20, 30.
  auto flaky = HXFilter::filterWithBlock([&calls](const std::shared_ptr<CIImage>& in) {
    return ++calls == 2 ? nullptr : in;
  });
  out = flaky->UIImageByProcessingAnimatedUIImage(animation);
  // No frame list means a still picture: one failed frame gives up the animation instead of
  // leaving a gap in it.
  EXPECT_TRUE(out->images().empty());
  EXPECT_EQ(pixel(out), "10,20,30,255");
}

TEST(HXFilterTest, ArchivesRoundTrip) {
  TempDir dir;
  auto pixellate = HXFilter::filterWithCIFilterName("CIPixellate");
  // A negative, a fractional and a third component would expose an archive that rounds values or
  // keeps just x and y.
  pixellate->CIFilter()->setValue(CIVector{12.5, -3, 0.25}, kCIInputCenterKey);
  pixellate->CIFilter()->setValue(6.0, kCIInputScaleKey);
  // Only the sub-filter is disabled. After reading, the composite must be enabled and this one
  // not, so the flag has to be stored for each filter.
  pixellate->setEnabled(false);
  auto composite = HXMutableFilter::filterWithFilters({pixellate, HXFilter::filterWithCIFilterName("CIColorInvert")});
  composite->setName("Mine");
  const std::string file = dir.file("filter.archive");
  NSError error;
  ASSERT_TRUE(composite->writeToFile(file, &error)) << error.localizedDescription();

  auto back = std::dynamic_pointer_cast<HXMutableFilter>(HXFilter::filterWithContentsOfURL(file));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name(), "Mine");
  EXPECT_TRUE(back->enabled());
  ASSERT_EQ(back->subFilters().size(), 2u);
  auto first = back->subFilters()[0];
  EXPECT_FALSE(first->enabled());
  EXPECT_EQ(first->name(), "Pixellate");
  auto center = std::get<CIVector>(first->CIFilter()->valueForKey(kCIInputCenterKey));
  EXPECT_EQ(center.values(), (std::vector<double>{12.5, -3, 0.25})) << "component by component";
  EXPECT_EQ(std::get<double>(first->CIFilter()->valueForKey(kCIInputScaleKey)), 6);
  EXPECT_EQ(back->subFilters()[1]->CIFilter()->name(), "CIColorInvert");

  // Without "Name" the filter's identifier names it.
  auto coded = HXFilter::filterWithCIFilterName("CIColorInvert")->encodeWithCoder();
  // Drops the stored name from the encoded form. The readable "Color Invert" isn't rebuilt; the
  // identifier takes its place.
  coded.erase("Name");
  auto named = HXFilter::filterWithData(archivedDataWithRootObject(coded, true).value());
  ASSERT_TRUE(named);
  EXPECT_EQ(named->name(), "CIColorInvert");
  EXPECT_EQ(HXFilter::filterWithContentsOfURL(dir.file("missing")), nullptr);
}

// An archive whose filter's sub-filter list holds the filter itself.
std::vector<uint8_t> cyclicArchive() {
  // Each CF$UID is an index into this table, so the order of the pushes matters: 0 is "$null", 1
  // the filter, 2 its list, 3 and 4 the two classes.
  json objects = json::array({"$null"});
  objects.push_back({{"$class", {{"CF$UID", 3}}}, {"Enabled", true}, {"SubFilters", {{"CF$UID", 2}}}});
  // Object 2 lists object 1, whose "SubFilters" points back at object 2. A reader that follows
  // references without noticing the loop would recurse without end.
  objects.push_back({{"$class", {{"CF$UID", 4}}}, {"NS.objects", json::array({{{"CF$UID", 1}}})}});
  objects.push_back({{"$classname", "HXMutableFilter"}, {"$classes", {"HXMutableFilter", "HXFilter", "NSObject"}}});
  objects.push_back({{"$classname", "NSArray"}, {"$classes", {"NSArray", "NSObject"}}});
  json archive = {{"$version", 100000}, {"$archiver", "NSKeyedArchiver"}, {"$top", {{"root", {{"CF$UID", 1}}}}},
                  {"$objects", objects}};
  return dataFromPropertyList(archive, PropertyListFormat::Binary).value();
}

TEST(HXFilterTest, MalformedArchivesAnswerAnErrorAndNeverCrash) {
  // Starts from a valid encoded filter and replaces only "VectorsData", so a failure can come from
  // nothing else.
  auto coded = [](json vectors) {
    auto filter = HXFilter::filterWithCIFilterName("CIPixellate")->encodeWithCoder();
    filter["VectorsData"] = std::move(vectors);
    return archivedDataWithRootObject(filter, true).value();
  };
  // In order: a component that isn't a number, a key that isn't a string, an empty entry, no list
  // at all, a root of another class, a sub-filter of another class, a cycle, and bytes that are no
  // archive.
  const std::vector<std::vector<uint8_t>> malformed = {
      coded(json::array({json::array({"inputCenter", "x"})})),
      coded(json::array({json::array({7, 1, 2})})),
      coded(json::array({json::array()})),
      coded("not a list"),
      archivedDataWithRootObject(json{{"$class", "NSURL"}, {"NS.relative", "file:///etc/passwd"}}, true).value(),
      archivedDataWithRootObject(json{{"$class", "HXFilter"}, {"SubFilters", json::array({{{"$class", "NSURL"}}})}}, true)
          .value(),
      cyclicArchive(),
      {1, 2, 3},
  };
  for (size_t i = 0; i < malformed.size(); ++i) {
    // A new error for each case, so values left by the one before can't satisfy the checks.
    NSError error;
    EXPECT_EQ(HXFilter::filterWithData(malformed[i], &error), nullptr) << i;
    EXPECT_EQ(error.domain, "HXFilterUnarchiver") << i;
    EXPECT_EQ(error.code, 200) << i;
    EXPECT_FALSE(error.localizedDescription().empty()) << i;
    EXPECT_EQ(HXFilter::filterWithData(malformed[i]), nullptr) << "silently without an error: " << i;
  }
  NSError error;
  // This archive is well formed but its root is a string, so it's refused by the type check. The
  // code is again 200; only the domain tells the two failures apart.
  EXPECT_EQ(HXFilter::filterWithData(archivedDataWithRootObject(json("a string")).value(), &error), nullptr);
  EXPECT_EQ(error.domain, "HXFilterDomain");
  EXPECT_EQ(error.code, 200);
  EXPECT_EQ(error.localizedDescription(), "Invalid serialized class type");
}

}  // namespace
