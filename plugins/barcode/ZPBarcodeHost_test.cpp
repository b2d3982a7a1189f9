// The barcode feature and the native-page barcode component and module through the app
// binary: page script, the host's camera line as what the camera sees.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeTestImages.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/OutsidePaths.h"
#include "platform/testing/SpecialFiles.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// Keeps the order of the host's lines and skips those without console text. Parsing runs with
// exceptions off, so malformed text becomes a discarded value that fails the comparison instead of
// ending the test.
std::vector<json> consoleOf(const std::vector<json>& lines) {
  std::vector<json> out;
  for (const auto& l : lines)
    if (l.contains("console")) out.push_back(json::parse(l["console"].get<std::string>(), nullptr, false));
  return out;
}
// A fixture picture copied into the sample app's private documents, as "_doc/NAME".
std::string intoDocuments(const TempDir& sandbox, const std::string& fixture, const std::string& name) {
  // The fixture is found relative to the working directory, so the tests must run where testdata
  // lies. The returned path is the absolute one; page script uses "_doc/" and the name.
  const auto folder = std::filesystem::path(sandbox.path()) / "Library/apps/VXSample/doc";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::filesystem::absolute("testdata/" + fixture), folder / name,
                             std::filesystem::copy_options::overwrite_existing);
  return (folder / name).string();
}
// Put in front of a script that logs. Copying arguments into a real array makes log('c1', 2, -3)
// print ["c1",2,-3], which consoleOf turns into one expected row; stringifying arguments directly
// would give an object with index keys.
const char* kLog = "function log() { console.log(JSON.stringify(Array.prototype.slice.call(arguments))); }";
}  // namespace

// Filters [99, '1'] name no usable format, so the view is refused with -3 before it is registered,
// and looking up 'b1' gives null. The picture scan refuses [16] in the same way although its file
// is readable, while [0.9] is accepted and the read reports type 0.
TEST(ZPBarcodeHost, FiltersWithoutAFormatAndFilesThroughPageScript) {
  TempDir sandbox;
  intoDocuments(sandbox, "qr-mixed-segments.png", "qr.png");
  auto lines = runHostJSON(sandbox.path(), {
      evalLine("p1", std::string(kLog) +
                     "__vexoBridge.on('c1', function (r) { log('c1', r.status, r.message.code); });"
                     "__vexoBridge.exec('Barcode', 'Barcode', ['v1', 'c1', 'b1', [0, 0, 300, 300], [99, '1'], null]);"
                     "log('byId', JSON.parse(__vexoBridge.execSync('Barcode', 'getBarcodeById', ['b1'])));"
                     "__vexoBridge.on('s1', function (r) { log('s1', r.status, r.message.code); });"
                     "__vexoBridge.exec('Barcode', 'scan', ['s1', '_doc/qr.png', [16]]);"
                     "__vexoBridge.on('s2', function (r) { log('s2', r.status, r.message.type, r.message.file); });"
                     "__vexoBridge.exec('Barcode', 'scan', ['s2', '_doc/qr.png', [0.9]]);"),
  });
  // The 'byId' row comes first although it is logged after the first exec: execSync answers inside
  // the script, and the callbacks follow once the script has ended. Status 2 marks an error and 1
  // a success.
  EXPECT_EQ(consoleOf(lines), (std::vector<json>{{"byId", nullptr}, {"c1", 2, -3}, {"s1", 2, -3}, {"s2", 1, 0, "_doc/qr.png"}}))
      << json(lines).dump();
}

// Page p2 makes no view. It adds its callback to the uuid made by p1, which works because the view
// registry is shared between pages. The answer keeps the callback, and its file is null because
// the start did not ask to conserve the frame.
TEST(ZPBarcodeHost, TwoPagesHearOneRead) {
  TempDir sandbox;
  const std::string qr = sandbox.file("frame.png");
  auto png = BarcodeTestImages::cameraFrame("host read")->pngData();
  std::ofstream(qr, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  auto lines = runHostJSON(sandbox.path(), {
      evalLine("p1", std::string(kLog) +
                     "__vexoBridge.on('a', function (r) { log('A', r.status, r.keepCallback, r.message.file); });"
                     "__vexoBridge.exec('Barcode', 'Barcode', ['v1', 'a', 'b1', [0, 0, 320, 480], null, null]);"
                     "__vexoBridge.exec('Barcode', 'start', ['v1', {sound: 'none', vibrate: true}]);"),
      evalLine("p2", std::string(kLog) +
                     "__vexoBridge.on('b', function (r) { log('B', r.status, r.keepCallback, r.message.file); });"
                     "__vexoBridge.exec('Barcode', 'addCallBack', ['v1', 'b']);"),
      {{"camera", {{"back", {qr, qr}}, {"step", "back"}}}},
      {{"camera", {{"step", "back"}}}},  // stopped until the next start
  });
  // Two rows and not four: the second camera step shows the same picture, but the first read
  // cleared the scanning mark and no page called start again.
  EXPECT_EQ(consoleOf(lines), (std::vector<json>{{"A", 1, true, nullptr}, {"B", 1, true, nullptr}})) << json(lines).dump();
}

// The sound a page names plays on a read only where pages may read: a sound outside, named
// any of the six ways, is not even loaded (the read only vibrates); the same six ways to a
// sound inside the app's documents play it.
TEST(ZPBarcodeHost, AReadPlaysOnlyASoundPagesMayRead) {
  TempDir sandbox, outside;
  const std::string doc = sandbox.path() + "/Library/apps/VXSample/doc", frame = sandbox.file("frame.png");
  // The secret is a valid sound in a folder of its own outside the sandbox, so its absence from
  // the played list comes from the path check and not from a broken file.
  const std::string secret = outside.file("secret.wav"), beep = doc + "/sounds/beep.wav";
  std::filesystem::create_directories(doc + "/sounds");
  ASSERT_TRUE(MediaFixtures::writeAudio(secret, 0.1));
  ASSERT_TRUE(MediaFixtures::writeAudio(beep, 0.1));
  auto png = BarcodeTestImages::cameraFrame("sound")->pngData();
  std::ofstream(frame, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  struct Case {
    std::string sound;
    bool plays;
  };
  std::vector<Case> cases;
  for (const auto& path : plantPagePaths(secret, doc, "_doc/", "out")) cases.push_back({path, false});
  for (const auto& path : plantPagePaths(beep, doc, "_doc/", "in")) cases.push_back({path, true});
  // Each path gets its own host run, so the list of played sounds holds the result of one read
  // only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    auto lines = runHostJSON(sandbox.path(), {
        evalLine("p1", "__vexoBridge.exec('Barcode', 'Barcode', ['v1', 'a', 'b1', [0, 0, 320, 480], null, null]);"
                       "__vexoBridge.exec('Barcode', 'start', ['v1', {sound: " + json(c.sound).dump() + "}]);"),
        {{"camera", {{"back", {frame}}, {"step", "back"}}}},
        {{"audioDevice", {{"systemSounds", true}}}},
    });
    // The audio device line is sent last, so its answer is the last line back. If nothing came
    // back the value is null, which fails both branches below.
    const json played = lines.empty() ? json() : lines.back().value("systemSounds", json());
    // The start does not mention vibrate, which defaults to true. The lone "vibrate" therefore
    // proves that the read took place and that just the sound was left out.
    if (!c.plays) {
      EXPECT_EQ(played, json::array({"vibrate"})) << json(lines).dump();
      continue;
    }
    EXPECT_EQ(played.size(), 2u) << json(lines).dump();
    // EXPECT_EQ does not stop the test, so this guards the indexing below and lets the remaining
    // paths still run.
    if (played.size() != 2) continue;
    EXPECT_EQ(played[0], "vibrate");
    // The planted paths reach the same file under different names, so both sides are resolved to
    // their real location before they are compared.
    EXPECT_EQ(std::filesystem::canonical(played[1].get<std::string>()), std::filesystem::canonical(beep));
  }
}

// A view without a text id cannot be made: the call is answered once, with the parameter error.
TEST(ZPBarcodeHost, AViewWithoutATextIdIsAnsweredOnce) {
  TempDir sandbox;
  // Null, 42 and {} all fail the text check on the uuid. The filters argument is left out of these
  // calls and is accepted, since -3 would otherwise be answered ahead of -1. The last statement
  // checks that the refused call left nothing under 'b2'.
  auto lines = runHostJSON(sandbox.path(), {
      evalLine("p1", std::string(kLog) +
                     "['missing', 'number', 'object'].forEach(function (id) {"
                     "  __vexoBridge.on(id, function (r) { log(id, r.status, r.message); }); });"
                     "__vexoBridge.exec('Barcode', 'Barcode', [null, 'missing', 'b1', [0, 0, 300, 300]]);"
                     "__vexoBridge.exec('Barcode', 'Barcode', [42, 'number', 'b2', [0, 0, 300, 300]]);"
                     "__vexoBridge.exec('Barcode', 'Barcode', [{}, 'object', 'b3', [0, 0, 300, 300]]);"
                     "log('byId', JSON.parse(__vexoBridge.execSync('Barcode', 'getBarcodeById', ['b2'])));"),
  });
  // ZPBarcode has its own text only for 3 and -4, so the message for -1 comes from the base plugin
  // class.
  const json error = {{"code", -1}, {"message", "Unknown error (-1)"}};
  // The answers come after the script, which found no view under the page's id.
  EXPECT_EQ(consoleOf(lines), (std::vector<json>{{"byId", nullptr}, {"missing", 2, error}, {"number", 2, error},
                                                 {"object", 2, error}}))
      << json(lines).dump();
}

// The module answers a path that is not text with its own -98, where the feature's decodeFile uses
// -1. The missing picture gives the same -4 and "NotFound" as the feature. Filters on the element
// are reported through its error event, since creating an element takes no callback.
TEST(ZPBarcodeHost, TheNativePageModuleAndComponent) {
  TempDir sandbox;
  intoDocuments(sandbox, "qr-mixed-segments.png", "qr.png");
  auto lines = runHostJSON(sandbox.path(), {
      {{"nativePage", "n1"}},
      evalLine("n1", std::string(kLog) +
                     "var m = __vexoNativePage;"
                     "m.callModule('barcode', 'scan', 42, function (r, keep) { log('number', r, keep); });"
                     "m.callModule('barcode', 'scan', '_doc/missing.png', function (r, keep) { log('missing', r, keep); });"
                     "m.callModule('barcode', 'scan', '_doc/qr.png', function (r) { log('qr', r.detail.type, r.detail.code); }, [0]);"
                     "m.createElement('barcode', {ref: 'bad', attributes: {filters: [99]},"
                     "  events: {error: function (p) { log('error', p); }}});"),
  });
  // The false in the first two rows is the keep argument: a module call is answered once. The 'qr'
  // handler logs two fields and the error event passes a single argument, so those rows have none.
  EXPECT_EQ(consoleOf(lines),
            (std::vector<json>{{"number", {{"detail", {{"type", "fail"}, {"code", -98}, {"message", "not path"}}}}, false},
                               {"missing", {{"detail", {{"type", "fail"}, {"code", -4}, {"message", "NotFound"}}}}, false},
                               {"qr", "success", 0},
                               {"error", {{"detail", {{"type", "fail"}, {"code", -3}, {"message", "Not Support"}}}}}}))
      << json(lines).dump();
}

// A folder, a fifo or an unreadable file named as the picture: the feature and the module
// each answer their not-found error, and the app goes on to the next line.
TEST(ZPBarcodeHost, NoPictureFromAFolderAFifoOrAnUnreadableFile) {
  TempDir sandbox;
  const std::string qr = intoDocuments(sandbox, "qr-mixed-segments.png", "qr.png");
  const std::string docs = std::filesystem::path(qr).parent_path().string();
  // Where the root user's read override cannot be dropped, an unreadable file could still be read
  // and would not give the expected error, so that kind is left out of the loop and reported as
  // skipped at the end.
  const bool strict = SpecialFiles::hostCanRunWithoutReadOverride();
  std::vector<json> calls = {{{"nativePage", "n1"}}};
  std::vector<json> expected;
  // The kind's name serves as both file name and callback id, which keeps the rows apart. Each
  // round adds one feature call and one module call with their expected rows in the same order, so
  // the final comparison also checks the order of the answers.
  for (auto kind : SpecialFiles::all()) {
    if (kind == SpecialFile::Unreadable && !strict) continue;  // skipped below
    const std::string name = SpecialFiles::name(kind), page = "_doc/" + name + ".png";
    ASSERT_TRUE(SpecialFiles::make(docs + "/" + name + ".png", kind, *readFileBytes(qr)));
    calls.push_back(evalLine("p1", std::string(kLog) + "__vexoBridge.on('" + name + "', function (r) { log('feature', '" +
                                       name + "', r.status, r.message); });"
                                       "__vexoBridge.exec('Barcode', 'scan', ['" + name + "', '" + page + "']);"));
    calls.push_back(evalLine("n1", std::string(kLog) + "__vexoNativePage.callModule('barcode', 'scan', '" + page +
                                       "', function (r, keep) { log('module', '" + name + "', r, keep); });"));
    expected.push_back({"feature", name, 2, {{"code", -4}, {"message", "NotFound"}}});
    expected.push_back({"module", name, {{"detail", {{"type", "fail"}, {"code", -4}, {"message", "NotFound"}}}}, false});
  }
  // Opening a fifo that has no writer can block, so this last row shows that the app got past all
  // the pictures and still runs script.
  calls.push_back(evalLine("p1", std::string(kLog) + "log('next');"));
  expected.push_back({"next"});
  auto lines = runHostJSON(sandbox.path(), calls, {}, true);
  EXPECT_EQ(consoleOf(lines), expected) << json(lines).dump();
  // Skipping comes after the comparison, so the other kinds have been checked even where the
  // unreadable one could not be.
  if (!strict) GTEST_SKIP() << "the unreadable rows: root's read override cannot be dropped for the app here";
}

// Views on a shown window's page, as the user sees them: the default overlay and one styled by
// the page, compared in regions (mask, clear window, corner arms, scan line).
TEST(ZPBarcodeHost, AShownScanViewDrawsItsOverlay) {
  TempDir sandbox;
  const std::string shot = sandbox.file("screen.png");
  // The first advance gives the window time to appear before its script runs, and the second lets
  // the views lay out and draw before the snapshot. The views do not overlap: v1 covers y 0 to 480
  // and v2 y 500 to 800.
  auto lines = runHostJSON(sandbox.path(), {
      showEmptyWindowLine("p1", "w1"),
      {{"advance", 0.1}},
      evalLine("w1", "__vexoBridge.exec('Barcode', 'Barcode', ['v1', 'a', 'b1', [0, 0, 320, 480], null, null]);"
                     "__vexoBridge.exec('Barcode', 'Barcode', ['v2', 'b', 'b2', [0, 500, 300, 300], null,"
                     "  {scanbarColor: '#00ff00', frameColor: '#00ff00'}]);"
                     "__vexoBridge.exec('Barcode', 'start', ['v1', {sound: 'none'}]);"
                     "__vexoBridge.exec('Barcode', 'start', ['v2', {sound: 'none'}]);"),
      {{"advance", 0.5}},
      {{"snapshot", shot}},
  });
  // Just one line may come back for the whole run, so stray output such as a console line fails
  // here, before any pixel is looked at.
  ASSERT_EQ(lines.size(), 1u) << json(lines).dump();
  // An unwritten snapshot becomes an empty buffer, which fails the check on the next line instead
  // of dereferencing an empty optional.
  auto decoded = CGImage::decode(readFileBytes(shot).value_or(std::vector<uint8_t>{}), false);
  ASSERT_TRUE(decoded);
  const auto& screen = *decoded->frames.front();
  using Pixel = std::array<uint8_t, 4>;
  const Pixel mask{102, 102, 102, 255}, clear{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
  struct Spot {
    int x, y;
    Pixel expected;
  };
  // The first seven spots belong to v1 and the last four to v2. The clear spots are the view
  // centres: 320 by 480 gives (160, 240), and 300 by 300 starting at y 500 gives (150, 650). The
  // coloured spots lie near opposite corners of the window around that centre, so a window that is
  // off centre misses at least some of them.
  for (const Spot& s : {Spot{10, 10, mask}, Spot{160, 240, clear}, Spot{300, 470, mask}, Spot{50, 121, red},
                        Spot{41, 130, red}, Spot{270, 358, red}, Spot{278, 350, red},
                        Spot{10, 510, mask}, Spot{150, 650, clear}, Spot{40, 531, green}, Spot{260, 769, green}}) {
    EXPECT_EQ(screen.pixelAt(s.x, s.y), s.expected) << s.x << "," << s.y;
  }
  // Each scan line crosses its window's middle column somewhere, in its own colour.
  auto lineColumnHas = [&](int x, int top, int bottom, int channel) {
    // The line moves, so its height at the snapshot is not fixed and the whole column is searched,
    // bottom excluded. The thresholds allow for blended edges. For channel 1 the other two work
    // out as 2 and 0, so green must be strong while blue and red stay weak.
    for (int y = top; y < bottom; ++y) {
      const auto p = screen.pixelAt(x, y);
      if (p[channel] > 200 && p[(channel + 1) % 3] < 100 && p[(channel + 2) % 3] < 100) return true;
    }
    return false;
  };
  // The ranges stay a few pixels inside each window, so its top and bottom edges cannot be taken
  // for the scan line. Channel 0 is the default red of v1, and channel 1 the green the page gave
  // v2.
  EXPECT_TRUE(lineColumnHas(160, 125, 355, 0));
  EXPECT_TRUE(lineColumnHas(150, 535, 765, 1));
}

// A view resized by the page lays its overlay out again for its new bounds.
TEST(ZPBarcodeHost, AResizedScanViewRedrawsItsOverlay) {
  TempDir sandbox;
  const std::string shot = sandbox.file("screen.png");
  // The start is needed even though this is about layout: resize names no view and acts on the one
  // last started. The advance before it lets the overlay draw once at the old size, so the
  // snapshot shows a second layout and not the first.
  runHostJSON(sandbox.path(), {
      showEmptyWindowLine("p1", "w1"),
      {{"advance", 0.1}},
      evalLine("w1", "__vexoBridge.exec('Barcode', 'Barcode', ['v1', 'a', 'b1', [0, 0, 320, 480], null, null]);"
                     "__vexoBridge.exec('Barcode', 'start', ['v1', {sound: 'none'}]);"),
      {{"advance", 0.5}},
      evalLine("w1", "__vexoBridge.exec('Barcode', 'resize', [[0, 0, 390, 800]]);"),
      {{"advance", 0.5}},
      {{"snapshot", shot}},
  });
  auto decoded = CGImage::decode(readFileBytes(shot).value_or(std::vector<uint8_t>{}), false);
  ASSERT_TRUE(decoded);
  const auto& screen = *decoded->frames.front();
  using Pixel = std::array<uint8_t, 4>;
  // The resized view is 390 by 800, so its centre moves from (160, 240) to (195, 400). The spot
  // (50, 121) is red in the unresized view of the test above and must be mask here; (80, 281) and
  // (313, 518) are near the new window's top left and bottom right corners.
  const Pixel mask{102, 102, 102, 255}, clear{255, 255, 255, 255}, red{255, 0, 0, 255};
  // The old window's corner is masked now; the new window is centred in the larger view.
  for (const auto& [x, y, expected] : {std::tuple{50, 121, mask}, std::tuple{195, 400, clear}, std::tuple{10, 790, mask},
                                       std::tuple{80, 281, red}, std::tuple{313, 518, red}}) {
    EXPECT_EQ(screen.pixelAt(x, y), expected) << x << "," << y;
  }
}
