// The barcode feature and the native-page barcode component and module through the app
// binary: page script, the host's camera line as what the camera sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeTestImages.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
std::vector<json> consoleOf(const std::vector<json>& lines) {
  std::vector<json> out;
  for (const auto& l : lines)
    if (l.contains("console")) out.push_back(json::parse(l["console"].get<std::string>(), nullptr, false));
  return out;
}
// A fixture picture copied into the sample app's private documents, as "_doc/NAME".
std::string intoDocuments(const TempDir& sandbox, const std::string& fixture, const std::string& name) {
  const auto folder = std::filesystem::path(sandbox.path()) / "Library/apps/VXSample/doc";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::filesystem::absolute("testdata/" + fixture), folder / name,
                             std::filesystem::copy_options::overwrite_existing);
  return (folder / name).string();
}
const char* kLog = "function log() { console.log(JSON.stringify(Array.prototype.slice.call(arguments))); }";
}  // namespace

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
  EXPECT_EQ(consoleOf(lines), (std::vector<json>{{"byId", nullptr}, {"c1", 2, -3}, {"s1", 2, -3}, {"s2", 1, 0, "_doc/qr.png"}}))
      << json(lines).dump();
}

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
  EXPECT_EQ(consoleOf(lines), (std::vector<json>{{"A", 1, true, nullptr}, {"B", 1, true, nullptr}})) << json(lines).dump();
}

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
  EXPECT_EQ(consoleOf(lines),
            (std::vector<json>{{"number", {{"detail", {{"type", "fail"}, {"code", -98}, {"message", "not path"}}}}, false},
                               {"missing", {{"detail", {{"type", "fail"}, {"code", -4}, {"message", "NotFound"}}}}, false},
                               {"qr", "success", 0},
                               {"error", {{"detail", {{"type", "fail"}, {"code", -3}, {"message", "Not Support"}}}}}}))
      << json(lines).dump();
}
