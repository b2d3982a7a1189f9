// The option records: every key and default, as tables of page options and the fields they give.
#include <functional>

#include <gtest/gtest.h>

#include "plugins/media/shared/ZPCameraOption.h"
#include "plugins/media/shared/ZPGalleryOption.h"

using json = nlohmann::json;

namespace {
// The reference rectangle for relative coordinates, 400 wide and 800 high: a left of "25%" is 100
// and a height of "50%" is 400.
const CGRect kStaff = CGRectMake(0, 0, 400, 800);

// A record's fields as one line, so one comparison shows them all.
std::string describe(const ZPBaseOption& o) {
  // int() cuts the coordinates to whole numbers, so a left of 20.7 prints as 20. An absent text
  // prints as nil, which keeps it apart from an empty one.
  std::string s = "savePath=" + o.savePath.value_or("nil") + " rect=" + std::to_string(int(o.rect.origin.x)) + "," +
                  std::to_string(int(o.rect.origin.y)) + "," + std::to_string(int(o.rect.size.width)) + "," +
                  std::to_string(int(o.rect.size.height)) + " rectValid=" + std::to_string(o.rectValid) +
                  " animation=" + std::to_string(o.animation) + " crop=" + (o.crop ? o.crop->dump() : "nil") + " " +
                  std::to_string(o.cropWidth) + "x" + std::to_string(o.cropHeight) + " quality=" +
                  std::to_string(o.quality) + " resize=" + std::to_string(o.resize) + " saveToAlbum=" +
                  std::to_string(o.saveToAlbum) + " videoCompress=" + std::to_string(o.videoCompress) +
                  " compressMode=" + std::to_string(o.compressMode);
  return s;
}

std::string describe(const ZPGalleryOption& o) {
  std::string selected = "nil";
  if (o.selected) {
    // Cleared only when there is a list, so an absent list prints as nil and an empty one as
    // nothing. Each entry ends with a semicolon: "a" and "b" print as "a;b;".
    selected.clear();
    for (const auto& s : *o.selected) selected += s + ";";
  }
  // The cast picks the overload for the base record; without it this call would choose this same
  // function again and never end.
  return describe(static_cast<const ZPBaseOption&>(o)) + " filters=" + std::to_string(o.filters) +
         " multiple=" + std::to_string(o.multiple) + " maximum=" + std::to_string(o.maximum) +
         " selected=" + selected + " permissionAlert=" + std::to_string(o.permissionAlert) +
         " confirmText=" + o.confirmText.value_or("nil") + " editable=" + std::to_string(o.editable);
}

std::string describe(const ZPCameraOption& o) {
  // The cast picks the base overload here too. std::to_string writes six decimals, so a duration
  // of 12.5 prints as 12.500000.
  return describe(static_cast<const ZPBaseOption&>(o)) + " resolution=" + std::to_string(o.resolution) +
         " cameraDevice=" + std::to_string(o.cameraDevice) + " captureMode=" + std::to_string(o.captureMode) +
         " encodingType=" + std::to_string(o.encodingType) +
         " videoMaximumDuration=" + std::to_string(o.videoMaximumDuration);
}

// The defaults with some fields changed.
template <class Option>
std::string expected(std::function<void(Option&)> change) {
  // Starts from a freshly constructed record, so a row names just the fields it expects to differ.
  // Callers must write the record type out, as in expected<G>, because a lambda does not let the
  // compiler deduce it through std::function.
  Option o;
  change(o);
  return describe(o);
}
}  // namespace

// Pins the values that construction alone gives, written out in full. The tables below build their
// expectations from the same constructors, so a changed default could move both sides there and go
// unnoticed; here it fails.
TEST(ZPOptions, Initialisers) {
  ZPBaseOption base;
  EXPECT_EQ(describe(base), "savePath=nil rect=0,0,0,0 rectValid=0 animation=1 crop=nil 0x0 quality=0 resize=0 "
                            "saveToAlbum=0 videoCompress=0 compressMode=0");
  // Quality is 80 and resize is on here, against 0 and off in the plain base record. Gallery and
  // camera differ in compressMode, 2 against 1, and in videoCompress, which starts on for the
  // camera.
  ZPGalleryOption gallery;
  EXPECT_EQ(describe(gallery), "savePath=nil rect=0,0,0,0 rectValid=0 animation=1 crop=nil 0x0 quality=80 resize=1 "
                               "saveToAlbum=0 videoCompress=0 compressMode=2 filters=1 multiple=0 maximum=0 "
                               "selected=nil permissionAlert=0 confirmText=nil editable=1");
  ZPCameraOption camera;
  EXPECT_EQ(describe(camera), "savePath=nil rect=0,0,0,0 rectValid=0 animation=1 crop=nil 0x0 quality=80 resize=1 "
                              "saveToAlbum=0 videoCompress=1 compressMode=1 resolution=4 cameraDevice=0 "
                              "captureMode=0 encodingType=1 videoMaximumDuration=0.000000");
}

TEST(ZPOptions, GalleryKeys) {
  using G = ZPGalleryOption;
  // One row: the page's options and the full describe line the parsed record must give.
  struct Case {
    json options;
    std::string fields;
  };
  // Any JSON object, even an empty one, gives the gallery a default folder and a maximum of 9, so
  // these are set first. The row's own change runs last and can replace either, as the rows for
  // "filename" and "maximum" do.
  const auto parsed = [](std::function<void(G&)> change) {
    return expected<G>([change](G& o) {
      o.savePath = "_doc/gallery_temp/";
      o.maximum = 9;
      change(o);
    });
  };
  const json crop = {{"width", 300}, {"height", 200}};
  // nlohmann reads a brace list as an object when each element is a pair that starts with a text,
  // and otherwise as an array: {{"filter", 2}} is an object, {"original", "compressed"} an array.
  // A value of the wrong kind leaves its field alone, but which kinds fit depends on the key:
  // "editable" takes the text "false", while "multiple" and "maximum" take no text.
  const std::vector<Case> cases = {
      // Not an object: the initialiser's values, no save path, maximum 0.
      {nullptr, expected<G>([](G&) {})},
      {"text", expected<G>([](G&) {})},
      {json::object(), parsed([](G&) {})},
      {{{"filename", "_doc/a/"}}, parsed([](G& o) { o.savePath = "_doc/a/"; })},
      {{{"filename", ""}}, parsed([](G&) {})},
      {{{"filename", 5}}, parsed([](G&) {})},
      {{{"permissionAlert", true}}, parsed([](G& o) { o.permissionAlert = true; })},
      {{{"permissionAlert", "yes"}}, parsed([](G& o) { o.permissionAlert = true; })},
      {{{"permissionAlert", nullptr}}, parsed([](G&) {})},
      {{{"confirmText", "Use"}}, parsed([](G& o) { o.confirmText = "Use"; })},
      {{{"confirmText", 3}}, parsed([](G&) {})},
      {{{"crop", {{"width", 300}}}}, parsed([](G& o) {
         // The crop object is kept even when incomplete; the missing height stays 0.
         o.crop = json{{"width", 300}};
         o.cropWidth = 300;
       })},
      {{{"crop", crop}}, parsed([&](G& o) {
         o.crop = crop;
         o.cropWidth = 300;
         o.cropHeight = 200;
       })},
      {{{"crop", "300x200"}}, parsed([](G&) {})},
      {{{"editable", false}}, parsed([](G& o) { o.editable = false; })},
      {{{"editable", "false"}}, parsed([](G& o) { o.editable = false; })},
      {{{"editable", json::array()}}, parsed([](G&) {})},
      {{{"videoCompress", 1}}, parsed([](G& o) { o.videoCompress = true; })},
      {{{"animation", false}}, parsed([](G& o) { o.animation = false; })},
      {{{"animation", "0"}}, parsed([](G& o) { o.animation = false; })},
      {{{"animation", nullptr}}, parsed([](G&) {})},
      {{{"multiple", true}}, parsed([](G& o) { o.multiple = true; })},
      {{{"multiple", 2}}, parsed([](G& o) { o.multiple = true; })},
      {{{"multiple", "true"}}, parsed([](G&) {})},
      {{{"multiple", true}, {"filename", "_doc/pics/a.jpg"}}, parsed([](G& o) {
         // With "multiple" on, the save path is a folder: the name is cut after its last slash, so
         // "_doc/pics/a.jpg" gives "_doc/pics/". With it off, the row further down keeps the whole
         // name.
         o.multiple = true;
         o.savePath = "_doc/pics/";
       })},
      {{{"multiple", true}, {"filename", "a.jpg"}}, parsed([](G& o) {
         // A name without a slash has no folder part, so the current folder stands in for it.
         o.multiple = true;
         o.savePath = "./";
       })},
      {{{"multiple", false}, {"filename", "_doc/pics/a.jpg"}}, parsed([](G& o) { o.savePath = "_doc/pics/a.jpg"; })},
      {{{"sizeType", {"original"}}}, parsed([](G& o) { o.compressMode = 1; })},
      {{{"sizeType", {"compressed"}}}, parsed([](G& o) { o.compressMode = 0; })},
      {{{"sizeType", {"original", "compressed"}}}, parsed([](G&) {})},
      {{{"sizeType", {"other"}}}, parsed([](G&) {})},
      {{{"sizeType", "original"}}, parsed([](G&) {})},
      {{{"maximum", 3}}, parsed([](G& o) { o.maximum = 3; })},
      {{{"maximum", 0}}, parsed([](G& o) { o.maximum = 0; })},
      {{{"maximum", -2}}, parsed([](G& o) { o.maximum = -2; })},
      {{{"maximum", "5"}}, parsed([](G&) {})},
      {{{"selected", {"a", 1, "b"}}}, parsed([](G& o) { o.selected = std::vector<std::string>{"a", "b"}; })},
      {{{"selected", "a"}}, parsed([](G&) {})},
      {{{"filter", "none"}}, parsed([](G& o) { o.filters = 0; })},
      {{{"filter", "NONE"}}, parsed([](G& o) { o.filters = 0; })},
      {{{"filter", "Video"}}, parsed([](G& o) { o.filters = 2; })},
      {{{"filter", "image"}}, parsed([](G&) {})},
      {{{"filter", 2}}, parsed([](G&) {})},
      // Coordinates at the top level never make the gallery's rectangle valid.
      {{{"left", 20}, {"top", 10}, {"width", 100}, {"height", 50}}, parsed([](G&) {})},
  };
  // The result is dereferenced unchecked, so the factory has to return a record even for null and
  // for plain text. Printing the options names the row that failed.
  for (const auto& c : cases) EXPECT_EQ(describe(*G::optionWithJSON(c.options, kStaff)), c.fields) << c.options;
}

// Gallery and camera must read "crop" alike, so each row runs through both factories.
TEST(ZPOptions, CropKeys) {
  // The "crop" object and the five fields expected from it, in the order the checks below use
  // them.
  struct Case {
    json crop;
    int32_t width, height, quality;
    bool resize, saveToAlbum;
  };
  // A quality of 0 counts as not given and becomes 80, but 0.5 is not zero and is then truncated
  // to 0. Values such as 150 and -20 pass through without limits, and a width of 1e12 stops at the
  // largest 32-bit value. An array as quality, or null for a switch, keeps the default.
  const Case cases[] = {
      {{{"width", 300}, {"height", 200}}, 300, 200, 80, true, false},
      {{{"width", "300"}, {"height", 200.9}}, 300, 200, 80, true, false},
      {{{"width", 300}, {"height", 200}, {"quality", 0.5}}, 300, 200, 0, true, false},
      {{{"width", 300}, {"height", 200}, {"quality", 92.7}}, 300, 200, 92, true, false},
      {{{"width", 300}, {"height", 200}, {"quality", "60"}}, 300, 200, 60, true, false},
      {{{"width", 300}, {"height", 200}, {"quality", 0}}, 300, 200, 80, true, false},
      {{{"width", 300}, {"height", 200}, {"quality", 150}}, 300, 200, 150, true, false},
      {{{"width", 300}, {"height", 200}, {"quality", -20}}, 300, 200, -20, true, false},
      {{{"width", 300}, {"height", 200}, {"quality", {1}}}, 300, 200, 80, true, false},
      {{{"width", 1e12}, {"height", 200}}, INT32_MAX, 200, 80, true, false},
      {{{"resize", false}, {"saveToAlbum", true}}, 0, 0, 80, false, true},
      {{{"resize", "no"}, {"saveToAlbum", "yes"}}, 0, 0, 80, false, true},
      {{{"resize", nullptr}, {"saveToAlbum", nullptr}}, 0, 0, 80, true, false},
  };
  for (const auto& c : cases) {
    for (bool camera : {false, true}) {
      const json options = {{"crop", c.crop}};
      // Naming the base pointer type on one arm lets the other arm convert to it, so the
      // conditional has a single type.
      std::shared_ptr<ZPBaseOption> o = camera ? std::shared_ptr<ZPBaseOption>(ZPCameraOption::optionWithJSON(options))
                                               : ZPGalleryOption::optionWithJSON(options, kStaff);
      EXPECT_EQ(o->cropWidth, c.width) << c.crop;
      EXPECT_EQ(o->cropHeight, c.height) << c.crop;
      EXPECT_EQ(o->quality, c.quality) << c.crop;
      EXPECT_EQ(o->resize, c.resize) << c.crop;
      EXPECT_EQ(o->saveToAlbum, c.saveToAlbum) << c.crop;
      // The crop stays as the page wrote it, for example with the text "300" and the fraction
      // 200.9, beside the whole numbers read from it.
      EXPECT_EQ(o->crop, c.crop);
      // Crop mode needs both sides above zero. The rows that give just "resize" and "saveToAlbum"
      // have a crop object but sizes of 0x0, so they are not in crop mode.
      EXPECT_EQ(o->isCropMode(), c.width > 0 && c.height > 0) << c.crop;
    }
  }
}

TEST(ZPOptions, CameraKeys) {
  using C = ZPCameraOption;
  // Same layout as the gallery's rows: options in, one describe line out.
  struct Case {
    json options;
    std::string fields;
  };
  // An empty object leaves the camera as constructed, so no fields are set in advance here, unlike
  // the gallery's folder and maximum.
  const auto changed = [](std::function<void(C&)> change) { return expected<C>(change); };
  // Names match by exact case here: "HIGH" and "PNG" change nothing, whereas the gallery's filter
  // accepts "NONE". An empty "filename" is kept as an empty path, where the gallery falls back to
  // its folder. "index" is read as an integer, so 2, "2" and 2.5 all select device 1, while
  // "videoMaximumDuration" ignores text.
  const std::vector<Case> cases = {
      {nullptr, changed([](C&) {})},
      {"text", changed([](C&) {})},
      {json::object(), changed([](C&) {})},
      {{{"resolution", "640*480"}}, changed([](C& o) { o.resolution = 3; })},
      {{{"resolution", "1280*720"}}, changed([](C& o) { o.resolution = 4; })},
      {{{"resolution", "960*540"}}, changed([](C& o) { o.resolution = 5; })},
      {{{"resolution", "high"}}, changed([](C& o) { o.resolution = 0; })},
      {{{"resolution", "medium"}}, changed([](C& o) { o.resolution = 1; })},
      {{{"resolution", "low"}}, changed([](C& o) { o.resolution = 2; })},
      {{{"resolution", "1280x720"}}, changed([](C&) {})},
      {{{"resolution", "HIGH"}}, changed([](C&) {})},
      {{{"resolution", 0}}, changed([](C&) {})},
      {{{"videoCompress", false}}, changed([](C& o) { o.videoCompress = false; })},
      {{{"videoCompress", "false"}}, changed([](C& o) { o.videoCompress = false; })},
      {{{"sizeType", {"compressed"}}}, changed([](C& o) { o.compressMode = 0; })},
      {{{"sizeType", {"original", "compressed"}}}, changed([](C&) {})},
      {{{"sizeType", {"other"}}}, changed([](C&) {})},
      {{{"format", "png"}}, changed([](C& o) { o.encodingType = 0; })},
      {{{"format", "jpg"}}, changed([](C&) {})},
      {{{"format", "PNG"}}, changed([](C&) {})},
      {{{"format", "gif"}}, changed([](C&) {})},
      {{{"filename", "_doc/c/"}}, changed([](C& o) { o.savePath = "_doc/c/"; })},
      {{{"filename", ""}}, changed([](C& o) { o.savePath = ""; })},
      {{{"filename", 1}}, changed([](C&) {})},
      {{{"index", 2}}, changed([](C& o) { o.cameraDevice = 1; })},
      {{{"index", "2"}}, changed([](C& o) { o.cameraDevice = 1; })},
      {{{"index", 2.5}}, changed([](C& o) { o.cameraDevice = 1; })},
      {{{"index", 1}}, changed([](C&) {})},
      {{{"index", "front"}}, changed([](C&) {})},
      {{{"videoMaximumDuration", 12.5}}, changed([](C& o) { o.videoMaximumDuration = 12.5f; })},
      {{{"videoMaximumDuration", "12"}}, changed([](C&) {})},
      {{{"popover", {{"top", 10}, {"left", 20}, {"width", 100}, {"height", 50}}}}, changed([](C& o) {
         // CGRectMake takes left before top, hence 20 before 10. Four numbers make the rectangle
         // valid. In the rows after this one a top given as text reads as 0, or just the left is
         // given, and rectValid stays off although the readable sides are stored.
         o.rect = CGRectMake(20, 10, 100, 50);
         o.rectValid = true;
       })},
      {{{"popover", {{"top", "10"}, {"left", 20}, {"width", 100}, {"height", 50}}}},
       changed([](C& o) { o.rect = CGRectMake(20, 0, 100, 50); })},
      {{{"popover", {{"left", 20.7}}}}, changed([](C& o) { o.rect = CGRectMake(20, 0, 0, 0); })},
      {{{"popover", "center"}}, changed([](C&) {})},
      // The camera reads no animation and no gallery keys.
      {{{"animation", false}, {"multiple", true}, {"filter", "video"}}, changed([](C&) {})},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(*C::optionWithJSON(c.options)), c.fields) << c.options;
}

// rectValid is an input as well as a result: parse reads the coordinates when it finds the flag
// set. The gallery row with the same four keys shows the other side, where the flag is off and the
// rectangle stays empty.
TEST(ZPOptions, BaseParseReadsTheAnchorOnlyWhenAlreadyValid) {
  // One of each accepted form: percentages are taken of the staff rectangle (25% of 400 is 100,
  // 50% of 800 is 400), "10px" is 10, and a plain number is used as it is.
  const json options = {{"left", "25%"}, {"top", "10px"}, {"width", 40}, {"height", "50%"}};
  ZPBaseOption marked;
  // Has to come before parse, which would otherwise skip the four keys.
  marked.rectValid = true;
  marked.parse(options, kStaff);
  // The default folder comes from the base parse itself. Quality and resize stay at 0, as the base
  // record was constructed, because there is no crop.
  EXPECT_EQ(describe(marked), "savePath=_doc/gallery_temp/ rect=100,10,40,400 rectValid=1 animation=1 crop=nil 0x0 "
                              "quality=0 resize=0 saveToAlbum=0 videoCompress=0 compressMode=0");
  ZPBaseOption bad;
  bad.rectValid = true;
  // Recognisable values, so the check below can tell that a failed parse left x alone.
  bad.rect = CGRectMake(1, 2, 3, 4);
  bad.parse(json{{"left", "wide"}}, kStaff);
  // A coordinate that cannot be read turns the flag off, so callers see that there is no usable
  // anchor.
  EXPECT_FALSE(bad.rectValid);
  EXPECT_EQ(bad.rect.origin.x, 1);
}

TEST(ZPOptions, TextReadsAsThePlatformReadsNumbersAndTruth) {
  // One text and what the integer, float and boolean readers each make of it.
  struct Case {
    const char* text;
    int32_t width;    // integer value
    int32_t quality;  // float value, truncated (0 gives 80)
    bool resize;      // boolean value
  };
  // The readers stop at different places. "1e3" is 1 as an integer, which ends at the e, but 1000
  // as a float. "-.5" gives quality 0 rather than 80, because -0.5 is not zero until it is
  // truncated. "0x10" ends after its first 0, and "inf" has no digits, so both count as zero and
  // quality falls back to 80.
  const Case cases[] = {
      {"300", 300, 300, true},   {"  -20px", -20, -20, true}, {"92.7", 92, 92, true}, {"0.5", 0, 0, false},
      {"-.5", 0, 0, false},      {"1e3", 1, 1000, true},      {"true", 0, 80, true},  {"YES", 0, 80, true},
      {"false", 0, 80, false},   {"no", 0, 80, false},        {"007", 7, 7, true},    {"", 0, 80, false},
      {"inf", 0, 80, false},     {"0x10", 0, 80, false},      {"99999999999", INT32_MAX, INT32_MAX, true},
  };
  for (const auto& c : cases) {
    // The same text goes to three crop keys, one for each reader: width as integer, quality as
    // float, resize as boolean.
    auto o = ZPCameraOption::optionWithJSON({{"crop", {{"width", c.text}, {"quality", c.text}, {"resize", c.text}}}});
    EXPECT_EQ(o->cropWidth, c.width) << c.text;
    EXPECT_EQ(o->quality, c.quality) << c.text;
    EXPECT_EQ(o->resize, c.resize) << c.text;
  }
}
