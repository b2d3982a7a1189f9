// Native views through page script run by the app: drawn, shown on screen, tapped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/testing/RenamedFont.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using json = nlohmann::json;

namespace {
// Scripts run in page p1, which is why the expected console lines below carry that page's id.
json eval(const std::string& script) { return evalLine("p1", script); }

// act drops any result, while ask hands back what execSync returns, so a query can be logged
// straight away. The first script defines both, and the closing script uses them again without
// defining them, so both evals must run in the same living page.
const char* kHelpers =
    "function act(a, args) { __vexoBridge.exec('NativeObj', a, args); }"
    "function ask(a, args) { return __vexoBridge.execSync('NativeObj', a, args); }";

// A file that cannot be opened gives an empty vector, because the stream iterator then starts at
// its end.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ZPNativeObjViewsHostTest, APageDrawsAViewThatTheScreenShowsAndTapsReach) {
  TempDir sandbox, files;
  // The page's files where pages may read: the sandbox's Documents.
  std::filesystem::create_directories(sandbox.file("Documents"));
  const std::string font = sandbox.file("Documents/host-mono.ttf");
  ASSERT_TRUE(vexo_test::writeRenamedFont(font, "Vexo Screen Mono"));
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 40 * 40; ++i) rgba.insert(rgba.end(), {255, 0, 0, 255});
  auto png = CGImage::withPixels(40, 40, std::move(rgba))->pngData();
  const std::string picture = sandbox.file("Documents/red.png");
  ASSERT_TRUE(writeFileAtomically(picture, png.data(), png.size()));
  // Positions count from the view's own corner, not the screen's. With the view at (20, 100), the
  // rect at left 50 covers screen x 70 to 109, and the texts at top 50 cover screen y 150 to 189.
  const json items = {
      {{"tag", "img"}, {"src", picture}, {"position", {{"width", 40}, {"height", 40}}}},
      {{"tag", "rect"}, {"rectStyles", {{"color", "#00FF00"}}}, {"position", {{"left", 50}, {"width", 40}, {"height", 40}}}},
      {{"tag", "font"}, {"text", "iiiiii"}, {"position", {{"top", 50}, {"width", 100}, {"height", 40}}},
       {"textStyles", {{"fontSrc", font}, {"size", "20px"}, {"align", "left"}, {"color", "#FFFFFF"}}}},
      {{"tag", "richtext"}, {"text", "<font color='#0000FF'>BB</font>"},
       {"position", {{"left", 100}, {"top", 50}, {"width", 100}, {"height", 40}}}, {"textStyles", {{"size", "20px"}}}},
  };
  const json styles = {{"left", 20}, {"top", 100}, {"width", 200}, {"height", 100}, {"backgroundColor", "#000000"}};
  const std::string shot = files.file("screen.png");
  // The order matters: the snapshot needs the view on screen, and the tap needs it open. The five
  // output lines are two console lines, the snapshot, the click callback and the last console
  // line.
  auto lines = runHostJSON(
      sandbox.path(),
      {
          eval(std::string(kHelpers) + "act('View', ['js1', 'v1', " + styles.dump() + ", " + items.dump() + "]);" +
               "act('addEventListener', [null, 'v1', 'click', 'clk']);"
               "console.log(ask('isVisible', [null, 'v1']));"
               "act('show', [null, 'v1']);"
               "console.log(ask('isVisible', [null, 'v1']), ask('getViewById', ['js1']));"),
          {{"snapshot", shot}},
          {{"tap", {{"point", {30, 120}}}}},
          eval("act('view_close', [null, 'v1']); console.log(ask('isVisible', [null, 'v1']));"),
      });
  ASSERT_EQ(lines.size(), 5u) << json(lines).dump();
  EXPECT_EQ(lines[0], (json{{"page", "p1"}, {"console", "false"}}));
  // rfind from position 0 is a prefix test, so the rest of the view's description may vary.
  EXPECT_EQ(lines[1]["console"].get<std::string>().rfind("true {\"id\":\"js1\",", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2]["snapshot"], shot);
  EXPECT_EQ(lines[3]["callback"], "clk");
  EXPECT_EQ(lines[3]["keepCallback"], true);
  EXPECT_EQ(lines[3]["message"]["type"], "click");
  // The click is told in the view's coordinates: the tap at (30, 120) less the view's corner (20,
  // 100) gives (10, 20).
  EXPECT_EQ(lines[3]["message"]["clientX"], 10);
  EXPECT_EQ(lines[3]["message"]["clientY"], 20);
  // A closed view answers null, unlike the false of a view that exists but is hidden.
  EXPECT_EQ(lines[4], (json{{"page", "p1"}, {"console", "null"}}));

  auto decoded = CGImage::decode(readAll(shot), false);
  ASSERT_TRUE(decoded);
  const auto& screen = *decoded->frames.front();
  using RGBA = std::array<uint8_t, 4>;
  EXPECT_EQ(screen.pixelAt(40, 120), (RGBA{255, 0, 0, 255}));  // the picture at the view's corner
  EXPECT_EQ(screen.pixelAt(90, 120), (RGBA{0, 255, 0, 255}));  // the filled rect
  EXPECT_EQ(screen.pixelAt(115, 120), (RGBA{0, 0, 0, 255}));   // the view's background
  EXPECT_EQ(screen.pixelAt(10, 120), (RGBA{255, 255, 255, 255}));  // the page around it
  // These starting values make the width check fail when nothing white is found: -1 minus 2^30 is
  // far below 55 and still fits an int.
  int white = 0, blue = 0, minWhite = 1 << 30, maxWhite = -1;
  for (int y = 150; y < 190; ++y)
    for (int x = 20; x < 220; ++x) {
      auto p = screen.pixelAt(x, y);
      // The texts meet at screen x 120, the view's left 20 plus the rich text's left 100. The
      // loose colour limits let in the softened edges of glyphs.
      if (x < 120 && p[0] > 160 && p[1] > 160 && p[2] > 160) ++white, minWhite = std::min(minWhite, x), maxWhite = std::max(maxWhite, x);
      if (x >= 120 && p[2] > 180 && p[0] < 90) ++blue;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(maxWhite - minWhite, 55);  // six monospaced i's from the page's font file
  EXPECT_GT(blue, 20);
}
}  // namespace
