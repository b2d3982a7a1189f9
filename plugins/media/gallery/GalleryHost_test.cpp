// The gallery through the app binary: pages pick with their permission handling and save
// files and network pictures into the phone's photo library.
#include <array>
#include <filesystem>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/SpecialFiles.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Stands after a step so that the work it started can run before the next line. Where files are
// written after Done, the tests queue it several times.
const json kAdvance = {{"advance", 1}};

json library(const json& what) { return {{"library", what}}; }

// Page script that calls the gallery with callbacks under the test's own ids (the host prints
// every answer to them, a second answer to a finished call included).
json pageCall(const std::string& page, const std::string& action, const json& args) {
  // Listeners are registered before the call, so no answer can arrive ahead of them. The loop
  // looks at the top level of args and takes strings that begin with "cb-". Ids are pasted between
  // single quotes unescaped, so they must hold no quote.
  std::string script;
  for (const auto& id : args)
    if (id.is_string() && id.get<std::string>().rfind("cb-", 0) == 0)
      script += "__vexoBridge.on('" + id.get<std::string>() + "', function (r) {});";
  script += "__vexoBridge.exec('Gallery', '" + action + "', " + args.dump() + ");";
  return evalLine(page, script);
}
json pick(const std::string& id, const json& options = json::object(), const std::string& overMax = "",
          const std::string& page = "main") {
  // pick("videos", options, "max", "w1") sends ["cb-videos", options, "cb-max"]; without overMax
  // the third argument is "" and gets no listener. A bare {} given as options becomes JSON null,
  // unlike the default, which is an empty object.
  return pageCall(page, "pick", json::array({"cb-" + id, options, overMax.empty() ? "" : "cb-" + overMax}));
}
// The path goes first and the callback second, the other way round from pick.
json save(const json& path, const std::string& id) { return pageCall("main", "save", json::array({path, "cb-" + id})); }

// What the page was answered under `id`: "<status> <message>" texts, in order.
std::vector<std::string> answers(const std::vector<json>& lines, const std::string& id) {
  // The message keeps its JSON form, so the number 0 under status 1 reads "1 0". A repeated answer
  // adds another entry, so comparing the whole vector also proves that a call was not answered too
  // often.
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.value("callback", "") == "cb-" + id) out.push_back(std::to_string(l["status"].get<int>()) + " " + l["message"].dump());
  return out;
}
// refusal(7, "x") gives 2 {"code":7,"message":"x"}. Building it with dump() yields the same key
// order and spacing as in answers(), which lets the tests compare plain text.
std::string refusal(int code, const std::string& text) {
  return "2 " + json{{"code", code}, {"message", text}}.dump();
}
std::vector<json> openedURLs(const std::vector<json>& lines) {
  for (const auto& l : lines)
    if (l.contains("openedURLs")) return l["openedURLs"];
  return {};
}
// EXPECT lets one run report every offending line and go on. The host answers a tap on a title it
// cannot find with an error line, so this also proves that the tapped buttons were there.
void expectNoErrors(const std::vector<json>& lines) {
  for (const auto& l : lines) {
    EXPECT_FALSE(l.contains("error")) << l;
    EXPECT_FALSE(l.contains("exception")) << l;
  }
}

// Keeps two folders apart: the host runs on sandbox, while media holds source files and snapshots
// outside it. The save tests need the split, since a path in media must be refused.
class GalleryHostTest : public ::testing::Test {
 protected:
  // Gives the absolute form of a page's _doc path: docFile("page.png") and "_doc/page.png" name
  // one file.
  std::string docFile(const std::string& name) const { return sandbox.file("Library/apps/VXSample/doc/" + name); }
  TempDir sandbox, media;
};

// Runs the permission states in one host, changing them between picks. With permissionAlert the
// refusal comes first, so Cancel adds a second answer, while going to the settings adds none. The
// limited state has to come last, because its picker stays open and turns the following pick away
// with code 7.
TEST_F(GalleryHostTest, RefusalsAlertsAndPending) {
  auto lines = runHostJSON(sandbox.path(), {
      library({{"permission", "denied"}}),
      pick("plain"), kAdvance,
      pick("alerted", {{"permissionAlert", true}}), kAdvance,
      {{"tap", {{"title", "Cancel"}}}}, kAdvance,
      pick("settings", {{"permissionAlert", true}}), kAdvance,
      {{"tap", {{"title", "Go to system settings"}}}}, kAdvance,
      {{"openedURLs", true}},
      library({{"permission", "restricted"}}),
      pick("restricted"), kAdvance,
      library({{"permission", "limited"}}),
      pick("limited"), kAdvance,
      pick("second"), kAdvance,
  });
  expectNoErrors(lines);
  const std::string denied = refusal(8, "access denied");
  EXPECT_EQ(answers(lines, "plain"), std::vector<std::string>{denied});
  EXPECT_EQ(answers(lines, "alerted"), (std::vector<std::string>{denied, refusal(-2, "cancel")}));
  EXPECT_EQ(answers(lines, "settings"), std::vector<std::string>{denied});
  EXPECT_EQ(openedURLs(lines), std::vector<json>{"app-settings:"});
  EXPECT_EQ(answers(lines, "restricted"), std::vector<std::string>{denied});
  EXPECT_TRUE(answers(lines, "limited").empty());  // the picker opened, nothing answered yet
  EXPECT_EQ(answers(lines, "second"), std::vector<std::string>{refusal(7, "a pick is pending")});
}

// The first pick has to ask the user, and the prepared answer grants access. The permission is
// read before and after with no library line between, so the change comes from that prompt.
TEST_F(GalleryHostTest, APromptAnsweredOpensThePickerAndAnotherPickIsRefused) {
  auto lines = runHostJSON(sandbox.path(), {
      library({{"permission", "notDetermined"}, {"answer", "authorized"}}),
      {{"page", "main"}, {"feature", "Navigator"}, {"action", "checkPermission"}, {"args", {"gallery"}}, {"sync", true}},
      pick("first"), kAdvance,
      pick("second"), kAdvance,
      {{"page", "main"}, {"feature", "Navigator"}, {"action", "checkPermission"}, {"args", {"gallery"}}, {"sync", true}},
  });
  expectNoErrors(lines);
  std::vector<json> permissions;
  for (const auto& l : lines)
    if (l.contains("sync")) permissions.push_back(l["sync"]);
  // A sync result is the returned value written as JSON, so the string carries its own quotes
  // inside the expected text.
  EXPECT_EQ(permissions, (std::vector<json>{"\"undetermined\"", "\"authorized\""}));
  EXPECT_TRUE(answers(lines, "first").empty());
  EXPECT_EQ(answers(lines, "second"), std::vector<std::string>{refusal(7, "a pick is pending")});
}

// Saves seven sources in turn, four good and three bad, then lists the library. A file of the page
// is answered with a file URL, a downloaded picture with an assets-library address, and a bad
// source with code -3. The four good pictures differ in size, so the list shows which ones went in
// and in what order.
TEST_F(GalleryHostTest, SaveFilesAndNetworkPictures) {
  fs::create_directories(docFile(""));
  ASSERT_TRUE(VNTestMedia::writePicture(docFile("page.png"), 16, 12, "png"));
  ASSERT_TRUE(VNTestMedia::writePicture(docFile("with space é.png"), 8, 8, "png"));
  ASSERT_TRUE(VNTestMedia::writePicture(docFile("absolute.jpg"), 10, 10, "jpg"));
  ASSERT_TRUE(VNTestMedia::writePicture(media.file("served.png"), 20, 20, "png"));
  // Holds the same bytes as the picture the server offers, so the later refusal is about where the
  // file lies and not about its content.
  fs::copy_file(media.file("served.png"), media.file("outside.png"));
  LoopbackHTTPServer server;
  const auto served = *readFileBytes(media.file("served.png"));
  // No other route is set up, so /missing.png gets the server's 404 and stands for a failed
  // download.
  server.server().Get("/served.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(served.begin(), served.end()), "image/png");
  });
  server.start();
  auto lines = runHostJSON(sandbox.path(), {
      library({{"permission", "authorized"}}),
      save("_doc/page.png", "page"), kAdvance,
      save(docFile("absolute.jpg"), "absolute"), kAdvance,
      save("_doc/with space é.png", "space"), kAdvance,
      save(server.url("/served.png"), "network"), kAdvance,
      save(server.url("/missing.png"), "missing"), kAdvance,
      save("", "empty"), kAdvance,
      save(media.file("outside.png"), "outside"), kAdvance,
      library({{"list", true}}),
  });
  expectNoErrors(lines);
  // Turns anything but one success into a text that no expectation below matches, so a refusal or
  // a double answer fails the check instead of throwing in the parser. substr(2) drops the status
  // and the space after it.
  auto pathAnswer = [&](const std::string& id) {
    auto got = answers(lines, id);
    if (got.size() != 1 || got[0].rfind("1 ", 0) != 0) return std::string("no answer");
    return json::parse(got[0].substr(2)).value("path", std::string("no path"));
  };
  EXPECT_EQ(pathAnswer("page").rfind("file://", 0), 0u) << pathAnswer("page");
  EXPECT_NE(pathAnswer("page").find("page.png"), std::string::npos);
  EXPECT_NE(pathAnswer("absolute").find("absolute.jpg"), std::string::npos);
  // The answer is a URL, so the space in the file's name comes back percent-encoded.
  EXPECT_NE(pathAnswer("space").find("with%20space"), std::string::npos) << pathAnswer("space");
  EXPECT_EQ(pathAnswer("network").rfind("assets-library://asset/", 0), 0u) << pathAnswer("network");
  const std::string bad = refusal(-3, "invalid path or source");
  EXPECT_EQ(answers(lines, "missing"), std::vector<std::string>{bad});
  EXPECT_EQ(answers(lines, "empty"), std::vector<std::string>{bad});
  EXPECT_EQ(answers(lines, "outside"), std::vector<std::string>{bad});  // pages read only their own files
  // Stays null when no line lists the assets; listed["assets"] then has size 0, and the size check
  // fails rather than throwing.
  json listed;
  for (const auto& l : lines)
    if (l.contains("library") && l["library"].contains("assets")) listed = l["library"];
  ASSERT_EQ(listed["assets"].size(), 4u) << listed;
  std::vector<std::pair<int, int>> sizes;
  for (const auto& a : listed["assets"]) {
    EXPECT_EQ(a["mediaType"], 1) << a;
    sizes.emplace_back(a["pixelWidth"], a["pixelHeight"]);
  }
  // The assets stand in the order of the saves: page, absolute, space, network.
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{16, 12}, {10, 10}, {8, 8}, {20, 20}}));
}

// A folder, a fifo or an unreadable file is no picture to save: each is refused as a bad
// source, nothing enters the library, and the app answers the next line.
TEST_F(GalleryHostTest, FoldersFifosAndUnreadableFilesAreNotSaved) {
  fs::create_directories(docFile(""));
  ASSERT_TRUE(VNTestMedia::writePicture(docFile("page.png"), 16, 12, "png"));
  // Root can read a file whatever its mode, so the unreadable case is tried just where the host
  // can run without that right.
  const bool strict = SpecialFiles::hostCanRunWithoutReadOverride();
  std::vector<json> calls = {library({{"permission", "authorized"}})};
  std::vector<std::string> ids;
  for (auto kind : SpecialFiles::all()) {
    if (kind == SpecialFile::Unreadable && !strict) continue;  // skipped below
    const std::string name = SpecialFiles::name(kind);
    ASSERT_TRUE(SpecialFiles::make(docFile(name + ".png"), kind, *readFileBytes(docFile("page.png"))));
    calls.push_back(save("_doc/" + name + ".png", name));
    calls.push_back(kAdvance);
    ids.push_back(name);
  }
  // A good picture goes last: its success shows that the app got past the special files, and it is
  // the one asset the library may hold at the end.
  calls.push_back(save("_doc/page.png", "next"));
  calls.push_back(kAdvance);
  calls.push_back(library({{"list", true}}));
  auto lines = runHostJSON(sandbox.path(), calls, {}, true);
  expectNoErrors(lines);
  for (const auto& id : ids) EXPECT_EQ(answers(lines, id), std::vector<std::string>{refusal(-3, "invalid path or source")}) << id;
  ASSERT_EQ(answers(lines, "next").size(), 1u);
  EXPECT_EQ(answers(lines, "next")[0].rfind("1 ", 0), 0u) << answers(lines, "next")[0];
  json listed;
  for (const auto& l : lines)
    if (l.contains("library") && l["library"].contains("assets")) listed = l["library"];
  EXPECT_EQ(listed["assets"].size(), 1u) << listed;
  // The skip comes at the very end so that the other kinds are still checked. A failed expectation
  // above still fails the test, since googletest ranks a failure over a skip.
  if (!strict) GTEST_SKIP() << "the unreadable row: root's read override cannot be dropped for the app here";
}

}  // namespace

namespace {
json tap(double x, double y) { return {{"tap", {{"point", {x, y}}}}}; }

// The grid in a shown window on the default phone: four columns of cells 5 points apart and
// from the edges under the bar, each with its select mark near its top right corner.
double selectX(double column) { return 81.25 + 96.25 * column; }
// tapSelect(0, 1) taps (81.25, 211). It has to hit the mark, because a tap on the body of a cell
// opens the item instead.
json tapSelect(int column, int row) { return tap(selectX(column), 111 + 100 * row); }
const json kClose = tap(27, 69);

// Adds the photo grid to the base fixture. libraryLines() writes the media and the lines that fill
// the library; run() puts them ahead of a new window, "w1", and the test's own steps, so the picks
// made through it name "w1" as their page. What the answers do not tell is read from the colours
// of snapshots taken between the steps.
class GalleryGridHostTest : public GalleryHostTest {
 protected:
  // Four videos and two photos, oldest first.
  std::vector<json> libraryLines() {
    // Access is granted first, then the items are added in the order they are to have in the grid.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    std::vector<json> in = {library({{"permission", "authorized"}})};
    for (int i = 0; i < 4; ++i) {
      const std::string clip = media.file("clip" + std::to_string(i) + ".mp4");
      EXPECT_TRUE(VNTestMedia::writeClip(clip, 64, 48, 10, 5, false));
      in.push_back(library({{"add", {{"file", clip}}}}));
    }
    for (int i = 0; i < 2; ++i) {
      const std::string photo = media.file("photo" + std::to_string(i) + ".jpg");
      EXPECT_TRUE(VNTestMedia::writePicture(photo, 40, 30, "jpg"));
      in.push_back(library({{"add", {{"file", photo}, {"albums", {i == 0 ? "Trips" : "Pets"}}}}}));
    }
    return in;
  }
  std::vector<json> run(std::vector<json> in, const std::vector<json>& more) {
    // The window is shown and given time before the test's first step. The list is taken by value,
    // so a caller can extend its own copy and run it again.
    in.push_back(showEmptyWindowLine("main", "w1"));
    in.push_back(kAdvance);
    in.insert(in.end(), more.begin(), more.end());
    return runHostJSON(sandbox.path(), in);
  }
  std::string shot(const std::string& name) { return media.file(name); }
  static std::array<uint8_t, 4> pixel(const std::string& png, int x, int y) {
    // A missing or undecodable snapshot gives four zeros, alpha included, so it cannot pass for
    // opaque black, {0, 0, 0, 255}. Snapshots hold one pixel for a point, so tap coordinates serve
    // here too.
    auto bytes = readFileBytes(png);
    if (!bytes) return {};
    auto decoded = CGImage::decode(*bytes, false);
    return decoded ? decoded->frames[0]->pixelAt(x, y) : std::array<uint8_t, 4>{};
  }
  // The select mark of the first row's cell in that column is the theme's green.
  static bool isMarkGreen(const std::string& png, double column) {
    // Samples 8 pixels left of the mark's centre to stay clear of the number drawn in the middle:
    // column 0 reads x = 81 - 8 = 73.
    const auto p = pixel(png, int(selectX(column)) - 8, 111);
    return p[1] > 150 && p[0] < 100 && p[2] < 100;
  }
};

// The four videos fill the first row, and taps on columns 2, 0 and 3 use up the maximum of 3. The
// fourth tap calls the page's cb-max, and the tap in the second row finds nothing because the
// photos are filtered out. The filter is in capitals here and in small letters elsewhere; both
// work.
TEST_F(GalleryGridHostTest, AVideoPickShowsVideosOnlyUpToItsMaximumAndCancels) {
  auto lines = run(libraryLines(), {
      pick("videos", {{"multiple", true}, {"maximum", 3}, {"filter", "VIDEO"}}, "max", "w1"), kAdvance,
      {{"snapshot", shot("grid.png")}},
      tapSelect(2, 0), kAdvance, tapSelect(0, 0), kAdvance, tapSelect(3, 0), kAdvance,
      tapSelect(1, 0), kAdvance,  // a fourth: the notice
      tapSelect(0, 1), kAdvance,  // no fifth video, and the photos are not shown
      {{"snapshot", shot("selected.png")}},
      kClose, kAdvance,
      pick("again", {}, "", "w1"), kAdvance,
  });
  expectNoErrors(lines);
  // Numbers in the order of selection sit in green marks; the unselected cell keeps its ring.
  for (int column : {0, 2, 3}) EXPECT_TRUE(isMarkGreen(shot("selected.png"), column)) << column;
  EXPECT_FALSE(isMarkGreen(shot("selected.png"), 1));
  // One entry means one notice, so the tap below the row raised no second one.
  EXPECT_EQ(answers(lines, "max"), std::vector<std::string>{"1 0"});
  for (const auto& l : lines) {
    // The page has to keep this callback, since the notice may come again during the same pick.
    if (l.value("callback", "") == "cb-max") {
      EXPECT_EQ(l["keepCallback"], true);
    }
  }
  EXPECT_EQ(answers(lines, "videos"), std::vector<std::string>{refusal(-2, "cancel")});
  EXPECT_TRUE(answers(lines, "again").empty());  // the cancelled pick left the plugin idle
}

// No filter is given, so the grid opens with the two photos alone, the newer one in column 1. The
// album rows are tapped by title, which has two spaces before the count.
TEST_F(GalleryGridHostTest, ThePopUpSwitchesAlbumsAndKeepsTheSelection) {
  auto lines = run(libraryLines(), {
      pick("photos", {{"multiple", true}}, "", "w1"), kAdvance,
      tapSelect(1, 0), kAdvance,  // the newer photo, in "Pets" (a short row fills from the left)
      {{"snapshot", shot("roll.png")}},
      {{"tap", {{"title", "Recents"}}}}, kAdvance,
      {{"snapshot", shot("popup.png")}},
      {{"tap", {{"title", "Pets  (1)"}}}}, kAdvance,
      {{"snapshot", shot("pets.png")}},
  });
  expectNoErrors(lines);
  EXPECT_TRUE(isMarkGreen(shot("roll.png"), 1));
  EXPECT_FALSE(isMarkGreen(shot("roll.png"), 3)) << "no cell at the right edge";
  // The table ends at 844 x 3/4 = 633, so y = 400 lies on it and y = 700 below it.
  EXPECT_EQ(pixel(shot("popup.png"), 200, 400), (std::array<uint8_t, 4>{41, 41, 41, 255}));  // the table, 3/4 down
  EXPECT_NE(pixel(shot("popup.png"), 200, 700), (std::array<uint8_t, 4>{41, 41, 41, 255}));  // the dimmed rest
  EXPECT_TRUE(isMarkGreen(shot("pets.png"), 1.5));  // the one photo, centred, still selected
}
// Without a filter a pick shows images only: its albums leave the videos out.
TEST_F(GalleryGridHostTest, AnImagesOnlyPickListsNoVideoAlbum) {
  // The tap on "Videos  (4)" is meant to miss and must leave the run's one error line, which is
  // why expectNoErrors() is not used. The tap on "Recents  (2)" has to succeed, and its count
  // shows that the four videos were left out.
  auto lines = run(libraryLines(), {
      pick("images", {{"multiple", true}}, "", "w1"), kAdvance,
      {{"tap", {{"title", "Recents"}}}}, kAdvance,
      {{"tap", {{"title", "Videos  (4)"}}}}, kAdvance,
      {{"tap", {{"title", "Recents  (2)"}}}}, kAdvance,
  });
  std::vector<std::string> errors;
  for (const auto& l : lines)
    if (l.contains("error")) errors.push_back(l["error"].dump());
  ASSERT_EQ(errors.size(), 1u) << json(lines).dump();
  EXPECT_NE(errors[0].find("Videos"), std::string::npos) << errors[0];
}

// The device line stands first, ahead of the library. A tap outside the box dismisses it, and the
// page gets the same cancel answer as from the grid's close button.
TEST_F(GalleryGridHostTest, OnAnOlderTabletThePickerIsAPopoverThatCancelsWhenDismissed) {
  std::vector<json> in = {{{"phone", "tablet"}, {"systemVersion", "7.0"}}};
  for (const auto& l : libraryLines()) in.push_back(l);
  auto lines = run(in, {
      pick("popover", {}, "", "w1"), kAdvance,
      {{"snapshot", shot("popover.png")}},
      tap(222, 150), kAdvance,  // outside the popover, above it
  });
  expectNoErrors(lines);
  // A box in the calling window with the grid's tool bar, the rest of the screen untouched.
  EXPECT_EQ(pixel(shot("popover.png"), 150, 600), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_NE(pixel(shot("popover.png"), 150, 200), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(answers(lines, "popover"), std::vector<std::string>{refusal(-2, "cancel")});
}

// Needs two runs. The first adds the six items to learn the identifiers the library gives them;
// the second repeats the same lines, counts on the same identifiers, and limits access to
// photos[4], the first photo after the four clips. The limitedAnswer line is queued before the add
// cell is tapped, so that the choice is there when it is needed.
TEST_F(GalleryGridHostTest, LimitedAccessShowsTheAddCellAndWhatTheUserAdds) {
  std::vector<json> in = libraryLines();
  auto lines = runHostJSON(sandbox.path(), in);
  std::vector<std::string> photos;
  for (const auto& l : lines)
    if (l.contains("library") && l["library"].contains("added")) photos.push_back(l["library"]["added"]);
  ASSERT_EQ(photos.size(), 6u);
  in.push_back(library({{"permission", "limited"}, {"limited", {photos[4]}}}));
  lines = run(in, {
      pick("limited", {{"multiple", true}}, "", "w1"), kAdvance,
      {{"snapshot", shot("limited.png")}},
      library({{"limitedAnswer", {photos[4], photos[5]}}}),
      tapSelect(1, 0), kAdvance, kAdvance,  // the add cell, last
      {{"snapshot", shot("added.png")}},
  });
  expectNoErrors(lines);
  EXPECT_TRUE(answers(lines, "limited").empty());
  // With cells 91.25 wide and 5 apart, the second spans 101.25 to 192.5 and the third 197.5 to
  // 288.75, so x = 150 and x = 245 look into those two.
  const std::array<uint8_t, 4> addCell{56, 56, 56, 255}, black{0, 0, 0, 255};
  // One photo and the add cell, from the left.
  EXPECT_EQ(pixel(shot("limited.png"), 150, 170), addCell);
  EXPECT_EQ(pixel(shot("limited.png"), 245, 170), black);
  // The photo the user added takes the add cell's place, which moves on.
  EXPECT_NE(pixel(shot("added.png"), 150, 170), addCell);
  EXPECT_NE(pixel(shot("added.png"), 150, 170), black);
  EXPECT_EQ(pixel(shot("added.png"), 245, 170), addCell);
}

// The answer under `id` read as {"multiple", "files"}; null when it is not one success.
json pickFiles(const std::vector<json>& lines, const std::string& id) {
  auto got = answers(lines, id);
  if (got.size() != 1 || got[0].rfind("1 ", 0) != 0) return nullptr;
  return json::parse(got[0].substr(2));
}
std::string pathOfFileURL(const json& url) {
  const std::string text = url.get<std::string>();
  return text.rfind("file://", 0) == 0 ? text.substr(7) : text;
}

// System 5.1 gets the platform's own picker, which takes one item with a single tap and no Done.
// The five picks share a host, so each later one also proves that the one before left the plugin
// idle; otherwise it would be refused with code 7.
TEST_F(GalleryGridHostTest, OnTheOldestSystemsTheSystemPickerPicksOneItemAndCancels) {
  std::vector<json> in = {{{"phone", "phone"}, {"systemVersion", "5.1"}}};
  for (const auto& l : libraryLines()) in.push_back(l);
  // The system's grid under its bar: four columns of 96 points from y 91.
  const json firstCell = tap(48, 139);
  auto lines = run(in, {
      pick("photo", {}, "", "w1"), kAdvance,
      {{"snapshot", shot("system.png")}},
      firstCell, kAdvance, kAdvance,
      pick("video", {{"filter", "video"}}, "", "w1"), kAdvance,
      firstCell, kAdvance, kAdvance,
      pick("cancelled", {}, "", "w1"), kAdvance,
      {{"tap", {{"title", "Cancel"}}}}, kAdvance,
      pick("outside", {{"filename", "/etc/picked.png"}}, "", "w1"), kAdvance,
      firstCell, kAdvance, kAdvance,
      pick("again", {}, "", "w1"), kAdvance,
  });
  expectNoErrors(lines);
  // Only the two photos show for a picture pick: the third cell is empty.
  EXPECT_NE(pixel(shot("system.png"), 48, 139), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(shot("system.png"), 246, 139), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  const json photo = pickFiles(lines, "photo");
  ASSERT_TRUE(photo.is_object()) << answers(lines, "photo").size();
  EXPECT_EQ(photo["multiple"], false);
  ASSERT_EQ(photo["files"].size(), 1u);
  const auto png = readFileBytes(pathOfFileURL(photo["files"][0]));
  ASSERT_TRUE(png && png->size() > 8);
  EXPECT_EQ((*png)[0], 0x89);  // an upright PNG of the photo
  EXPECT_NE(photo["files"][0].get<std::string>().find("/photo_"), std::string::npos);
  const json video = pickFiles(lines, "video");
  ASSERT_TRUE(video.is_object());
  const std::string movie = pathOfFileURL(video["files"][0]);
  // The name gets .mov although the bytes are those of clip0.mp4, the oldest video and so the
  // first cell.
  EXPECT_EQ(fs::path(movie).extension(), ".mov");
  EXPECT_EQ(readFileBytes(movie), readFileBytes(media.file("clip0.mp4")));  // the movie's bytes, whole
  EXPECT_EQ(answers(lines, "cancelled"), std::vector<std::string>{refusal(-2, "cancel")});
  // This failure is the bare number -5 and not an object with a code, so refusal() does not fit.
  EXPECT_EQ(answers(lines, "outside"), std::vector<std::string>{"2 -5"});  // nothing written outside the app
  EXPECT_FALSE(fs::exists("/etc/picked.png"));
  EXPECT_TRUE(answers(lines, "again").empty());  // every pick left the plugin idle: the last one opened
}

// The open grid must look the same before and after the change to dark, and the host must turn
// down a style it does not know. The second check causes an error line on purpose, so the errors
// are collected and compared.
TEST_F(GalleryGridHostTest, TheGridKeepsItsLookWhenTheInterfaceStyleChanges) {
  auto lines = run(libraryLines(), {
      pick("photos", {{"multiple", true}}, "", "w1"), kAdvance,
      {{"snapshot", shot("light.png")}},
      {{"interfaceStyle", "dark"}}, kAdvance,
      {{"snapshot", shot("dark.png")}},
      {{"interfaceStyle", "dusk"}},
  });
  std::vector<json> errors;
  for (const auto& l : lines)
    if (l.contains("error")) errors.push_back(l["error"]);
  EXPECT_EQ(errors, std::vector<json>{"\"interfaceStyle\" takes \"light\" or \"dark\""});
  EXPECT_EQ(readFileBytes(shot("light.png")), readFileBytes(shot("dark.png")));
}

// A library of three photos of different widths and a GIF, oldest first.
class GalleryResultsHostTest : public GalleryGridHostTest {
 protected:
  // The widths 40, 50 and 60 tell the photos apart once they are rewritten under other names.
  // shot0 to shot2 and the GIF fill the first row, and the HEIC starts the second.
  std::vector<json> photoLibrary() {
    std::vector<json> in = {library({{"permission", "authorized"}})};
    for (int i = 0; i < 3; ++i) {
      const std::string photo = media.file("shot" + std::to_string(i) + ".jpg");
      EXPECT_TRUE(VNTestMedia::writePicture(photo, 40 + 10 * i, 30, "jpg"));
      in.push_back(library({{"add", {{"file", photo}}}}));
    }
    EXPECT_TRUE(VNTestMedia::writePicture(media.file("moving.gif"), 20, 20, "gif"));
    in.push_back(library({{"add", {{"file", media.file("moving.gif")}}}}));
    EXPECT_TRUE(VNTestMedia::writePicture(media.file("phone.heic"), 24, 16, "heic"));
    in.push_back(library({{"add", {{"file", media.file("phone.heic")}}}}));
    return in;
  }
  // The button's title holds the number of selected items, so tapping done(3) also checks that
  // three are selected; with another count there is no such title and the tap leaves an error
  // line.
  static json done(int count) { return {{"tap", {{"title", "Done(" + std::to_string(count) + ")"}}}}; }
  static int widthOf(const json& url) {
    auto bytes = readFileBytes(pathOfFileURL(url));
    if (!bytes) return 0;
    auto decoded = CGImage::decode(*bytes, false);
    return decoded ? decoded->frames[0]->width() : 0;
  }
};

// Three picks cover the ways a picture is written: photos as JPEG, the GIF untouched, and with
// sizeType "original" the source bytes, except that a HEIC becomes JPEG. Taps in columns 2, 0 and
// 1 must come back as widths 60, 40 and 50, the order of selection and not that of the grid.
TEST_F(GalleryResultsHostTest, ConfirmedPhotosBecomeFilesInTheUsersOrder) {
  auto lines = run(photoLibrary(), {
      pick("three", {{"multiple", true}}, "", "w1"), kAdvance,
      tapSelect(2, 0), kAdvance, tapSelect(0, 0), kAdvance, tapSelect(1, 0), kAdvance,
      done(3), kAdvance, kAdvance, kAdvance,
      pick("gif", {{"multiple", true}}, "", "w1"), kAdvance,
      tapSelect(3, 0), kAdvance, done(1), kAdvance, kAdvance, kAdvance,
      pick("original", {{"multiple", true}, {"sizeType", {"original"}}}, "", "w1"), kAdvance,
      tapSelect(0, 0), kAdvance, tapSelect(0, 1), kAdvance,  // the HEIC, alone in its row, under the first
      done(2), kAdvance, kAdvance, kAdvance,
  });
  expectNoErrors(lines);
  const json three = pickFiles(lines, "three");
  ASSERT_TRUE(three.is_object()) << answers(lines, "three").size();
  EXPECT_EQ(three["multiple"], true);
  ASSERT_EQ(three["files"].size(), 3u);
  std::vector<int> widths;
  for (const auto& url : three["files"]) {
    EXPECT_NE(url.get<std::string>().find("-compressed-shot"), std::string::npos) << url;
    auto bytes = readFileBytes(pathOfFileURL(url));
    ASSERT_TRUE(bytes && bytes->size() > 2);
    // FF D8 are the two bytes a JPEG starts with.
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xD8);
    widths.push_back(widthOf(url));
  }
  EXPECT_EQ(widths, (std::vector<int>{60, 40, 50}));  // the order of selection
  const json gif = pickFiles(lines, "gif");
  ASSERT_TRUE(gif.is_object());
  EXPECT_EQ(readFileBytes(pathOfFileURL(gif["files"][0])), readFileBytes(media.file("moving.gif")));  // byte for byte
  const json original = pickFiles(lines, "original");
  ASSERT_TRUE(original.is_object());
  EXPECT_NE(original["files"][0].get<std::string>().find("-origin-shot0.jpg"), std::string::npos) << original;
  EXPECT_EQ(readFileBytes(pathOfFileURL(original["files"][0])), readFileBytes(media.file("shot0.jpg")));
  ASSERT_EQ(original["files"].size(), 2u);
  const std::string heic = pathOfFileURL(original["files"][1]);
  EXPECT_EQ(fs::path(heic).extension(), ".jpg") << heic;  // a HEIC original becomes JPEG
  auto jpeg = readFileBytes(heic);
  ASSERT_TRUE(jpeg && jpeg->size() > 2);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
}


// The filter "none" lets photos and videos into one grid. The clip is added and tapped in the
// middle, so the answer shows that exporting it does not move it to the end.
TEST_F(GalleryResultsHostTest, AVideoAmongPhotosIsExportedInItsPlace) {
  std::vector<json> in = {library({{"permission", "authorized"}})};
  for (const std::string name : {"first.jpg", "second.jpg"})
    EXPECT_TRUE(VNTestMedia::writePicture(media.file(name), 40, 30, "jpg"));
  EXPECT_TRUE(VNTestMedia::writeClip(media.file("clip.mp4"), 64, 48, 10, 5, false));
  in.push_back(library({{"add", {{"file", media.file("first.jpg")}}}}));
  in.push_back(library({{"add", {{"file", media.file("clip.mp4")}}}}));
  in.push_back(library({{"add", {{"file", media.file("second.jpg")}}}}));
  auto lines = run(in, {
      pick("mixed", {{"multiple", true}, {"filter", "none"}}, "", "w1"), kAdvance,
      // A short row fills from the left.
      tapSelect(0, 0), kAdvance, tapSelect(1, 0), kAdvance, tapSelect(2, 0), kAdvance,
      done(3), kAdvance, kAdvance, kAdvance,
  });
  expectNoErrors(lines);
  const json mixed = pickFiles(lines, "mixed");
  ASSERT_TRUE(mixed.is_object()) << answers(lines, "mixed").size();
  ASSERT_EQ(mixed["files"].size(), 3u) << mixed;
  EXPECT_NE(mixed["files"][0].get<std::string>().find("-compressed-first"), std::string::npos);
  EXPECT_EQ(fs::path(pathOfFileURL(mixed["files"][1])).extension(), ".mp4") << mixed;
  EXPECT_TRUE(fs::exists(pathOfFileURL(mixed["files"][1])));
  EXPECT_NE(mixed["files"][2].get<std::string>().find("-compressed-second"), std::string::npos);
}

// Picks the same three items twice while the clip, marked as being in the cloud, fails to
// download. Cancel in the alert gives up the clip and answers with the two photos. In the second
// pick downloads are made to work before Retry, and the clip takes its place between them.
TEST_F(GalleryResultsHostTest, AFailedVideoDownloadAsksToRetryAndKeepsItsPlace) {
  std::vector<json> in = {library({{"permission", "authorized"}, {"failDownloads", true}})};
  for (const std::string name : {"first.jpg", "second.jpg"})
    EXPECT_TRUE(VNTestMedia::writePicture(media.file(name), 40, 30, "jpg"));
  EXPECT_TRUE(VNTestMedia::writeClip(media.file("clip.mp4"), 64, 48, 10, 5, false));
  in.push_back(library({{"add", {{"file", media.file("first.jpg")}}}}));
  in.push_back(library({{"add", {{"file", media.file("clip.mp4")}, {"cloud", true}}}}));
  in.push_back(library({{"add", {{"file", media.file("second.jpg")}}}}));
  const std::vector<json> selectAll = {tapSelect(0, 0), kAdvance, tapSelect(1, 0), kAdvance, tapSelect(2, 0), kAdvance,
                                       done(3), kAdvance, kAdvance, kAdvance};
  std::vector<json> steps = {pick("refused", {{"multiple", true}, {"filter", "none"}}, "", "w1"), kAdvance};
  steps.insert(steps.end(), selectAll.begin(), selectAll.end());
  // Tapping the alert's title serves as a check: a missing title would become an error line, and
  // the alert stays up for Cancel.
  for (const json& step : std::vector<json>{
           {{"tap", {{"title", "Download failed"}}}},  // the alert is up
           {{"tap", {{"title", "Cancel"}}}}, kAdvance, kAdvance,
           pick("retried", {{"multiple", true}, {"filter", "none"}}, "", "w1"), kAdvance})
    steps.push_back(step);
  steps.insert(steps.end(), selectAll.begin(), selectAll.end());
  for (const json& step : std::vector<json>{
           {{"snapshot", shot("failed.png")}},
           library({{"failDownloads", false}}),
           {{"tap", {{"title", "Retry"}}}}, kAdvance, kAdvance, kAdvance})
    steps.push_back(step);
  auto lines = run(in, steps);
  expectNoErrors(lines);
  const json refused = pickFiles(lines, "refused");
  ASSERT_TRUE(refused.is_object()) << answers(lines, "refused").size();
  ASSERT_EQ(refused["files"].size(), 2u) << refused;  // the refused retry drops the video alone
  EXPECT_NE(refused["files"][1].get<std::string>().find("-compressed-second"), std::string::npos);
  const json retried = pickFiles(lines, "retried");
  ASSERT_TRUE(retried.is_object()) << answers(lines, "retried").size();
  ASSERT_EQ(retried["files"].size(), 3u) << retried;
  EXPECT_NE(retried["files"][0].get<std::string>().find("-compressed-first"), std::string::npos);
  EXPECT_EQ(readFileBytes(pathOfFileURL(retried["files"][1])), readFileBytes(media.file("clip.mp4")));
  EXPECT_NE(retried["files"][2].get<std::string>().find("-compressed-second"), std::string::npos);
}

// Picks one clip with multiple and then without, which take different routes. The tap at 226 is
// selectX(1.5) = 225.625 rounded, the mark of a lone centred cell.
TEST_F(GalleryResultsHostTest, TheSameVideoPickedTwiceInOneRunIsAnsweredTwice) {
  std::vector<json> in = {library({{"permission", "authorized"}})};
  EXPECT_TRUE(VNTestMedia::writeClip(media.file("clip.mp4"), 64, 48, 10, 5, false));
  in.push_back(library({{"add", {{"file", media.file("clip.mp4")}}}}));
  std::vector<json> steps;
  // Through the items' route, then the single video's.
  for (const auto& [id, options] : std::vector<std::pair<std::string, json>>{
           {"first", {{"multiple", true}, {"filter", "video"}}}, {"second", {{"filter", "video"}}}})
    for (const json& step : std::vector<json>{pick(id, options, "", "w1"), kAdvance, tap(226, 111), kAdvance, done(1),
                                              kAdvance, kAdvance, kAdvance})
      steps.push_back(step);
  auto lines = run(in, steps);
  expectNoErrors(lines);
  const json first = pickFiles(lines, "first"), second = pickFiles(lines, "second");
  ASSERT_TRUE(first.is_object()) << answers(lines, "first").size();
  ASSERT_TRUE(second.is_object()) << answers(lines, "second").size();
  ASSERT_EQ(first["files"].size(), 1u);
  ASSERT_EQ(second["files"].size(), 1u);
  EXPECT_NE(first["files"][0], second["files"][0]);  // the first pick's file stays as it was answered
  // Both files are read after the second pick, so the first one has to have survived it whole.
  for (const json& answer : {first, second})
    EXPECT_EQ(readFileBytes(pathOfFileURL(answer["files"][0])), readFileBytes(media.file("clip.mp4")));
}

TEST_F(GalleryResultsHostTest, WithVideosOnlyAndOneItemDoneExportsTheVideoAlone) {
  std::vector<json> in = {library({{"permission", "authorized"}})};
  EXPECT_TRUE(VNTestMedia::writeClip(media.file("clip.mp4"), 64, 48, 10, 5, false));
  in.push_back(library({{"add", {{"file", media.file("clip.mp4")}}}}));
  auto lines = run(in, {
      pick("single", {{"filter", "video"}}, "", "w1"), kAdvance,
      tap(226, 111), kAdvance,  // the one video, centred
      done(1), kAdvance, kAdvance, kAdvance,
  });
  expectNoErrors(lines);
  const json single = pickFiles(lines, "single");
  ASSERT_TRUE(single.is_object()) << answers(lines, "single").size();
  EXPECT_EQ(single["multiple"], false);
  ASSERT_EQ(single["files"].size(), 1u);
  EXPECT_EQ(readFileBytes(pathOfFileURL(single["files"][0])), readFileBytes(media.file("clip.mp4")));
}

// Writes its page script by hand instead of using pick(), because the first callback has to store
// the answered URL for the second call. The second pick names that file and the same path moved to
// another app's folder. No cell is tapped before its done(1), so the button is found just when one
// of the two was accepted.
TEST_F(GalleryResultsHostTest, AFileAnsweredBeforeIsPreselectedAndAnotherAppsIsIgnored) {
  auto lines = run(photoLibrary(), {
      evalLine("w1", "__vexoBridge.on('cb-first', function (r) { globalThis.firstFile = r.message.files[0]; });"
                     "__vexoBridge.exec('Gallery', 'pick', ['cb-first', {multiple: 1}, '']);"),
      kAdvance, tapSelect(1, 0), kAdvance, done(1), kAdvance, kAdvance, kAdvance,
      evalLine("w1", "__vexoBridge.on('cb-again', function (r) {});"
                     "var other = globalThis.firstFile.replace('/VXSample/', '/OtherApp/');"
                     "__vexoBridge.exec('Gallery', 'pick', ['cb-again', {multiple: 1, selected: [other, globalThis.firstFile]}, '']);"),
      kAdvance,
      done(1), kAdvance, kAdvance, kAdvance,  // shown with one item selected: the page's own file
  });
  expectNoErrors(lines);
  const json first = pickFiles(lines, "first"), again = pickFiles(lines, "again");
  ASSERT_TRUE(first.is_object() && again.is_object());
  ASSERT_EQ(again["files"].size(), 1u);
  // Both files have to show shot1, 50 wide, the photo tapped in column 1.
  EXPECT_EQ(widthOf(again["files"][0]), widthOf(first["files"][0]));
}

// Upright, the first photo is 1500 x 2000, and 1080 / 1500 = 0.72 makes it 1080 x 1440. Half a
// turn leaves the second at 2400 x 1200, and 1080 / 1200 = 0.9 gives 2160 x 1080.
TEST_F(GalleryResultsHostTest, LargePhotosAreWrittenUprightWithAShorterSideOf1080) {
  // Stored 2000 x 1500 on its side (EXIF 6) and 2400 x 1200 upside down (EXIF 3).
  std::vector<json> in = {library({{"permission", "authorized"}})};
  const std::pair<std::string, int> photos[] = {{"side.jpg", 6}, {"down.jpg", 3}};
  for (const auto& [name, orientation] : photos) {
    const bool side = orientation == 6;
    EXPECT_TRUE(VNTestMedia::writePicture(media.file(name), side ? 2000 : 2400, side ? 1500 : 1200, "jpg", orientation));
    in.push_back(library({{"add", {{"file", media.file(name)}}}}));
  }
  auto lines = run(in, {
      pick("large", {{"multiple", true}}, "", "w1"), kAdvance,
      tapSelect(0, 0), kAdvance, tapSelect(1, 0), kAdvance, done(2), kAdvance, kAdvance, kAdvance,
  });
  expectNoErrors(lines);
  const json large = pickFiles(lines, "large");
  ASSERT_TRUE(large.is_object());
  ASSERT_EQ(large["files"].size(), 2u);
  std::vector<std::string> sizes;
  for (const auto& url : large["files"]) {
    // A file that cannot be read goes in as empty data, so the test stops at the ASSERT below with
    // its URL printed.
    auto source = CGImageSourceCreateWithData(readFileBytes(pathOfFileURL(url)).value_or(std::vector<uint8_t>{}));
    auto properties = source ? source->propertiesAtIndex(0) : std::nullopt;
    ASSERT_TRUE(properties) << url;
    EXPECT_EQ(properties->orientation.value_or(1), 1) << "written upright";
    sizes.push_back(std::to_string(properties->pixelWidth) + "x" + std::to_string(properties->pixelHeight));
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{"1080x1440", "2160x1080"}));
}

// The target folder lies outside the app's own. Neither photo is written, and the page still gets
// a single answer, the bare -5 rather than a success with an empty list.
TEST_F(GalleryResultsHostTest, NothingWrittenAnswersMinusFive) {
  auto lines = run(photoLibrary(), {
      pick("outside", {{"multiple", true}, {"filename", "/etc/vexo-gallery/"}}, "", "w1"), kAdvance,
      tapSelect(0, 0), kAdvance, tapSelect(1, 0), kAdvance, done(2), kAdvance, kAdvance, kAdvance,
  });
  expectNoErrors(lines);
  EXPECT_EQ(answers(lines, "outside"), std::vector<std::string>{"2 -5"});
  EXPECT_FALSE(fs::exists("/etc/vexo-gallery"));
}
}  // namespace

namespace {
// The first cell of the grid, and the size editor's clip toolbar along the bottom.
const json kFirstCell = tap(50, 150), kCropCancel = tap(32, 788), kCropDone = tap(358, 788);
const json kCropOptions = {{"crop", {{"width", 300}, {"height", 200}, {"quality", 90}}}, {"filter", "image"}};

class GalleryHandOffHostTest : public GalleryGridHostTest {
 protected:
  // Two photos of 400 x 300.
  std::vector<json> photoLines() {
    // The photos are larger than the 300 x 200 crop and of another shape, 4:3 against 3:2, so the
    // answered size cannot be that of an untouched photo.
    std::vector<json> in = {library({{"permission", "authorized"}})};
    for (int i = 0; i < 2; ++i) {
      const std::string photo = media.file("big" + std::to_string(i) + ".jpg");
      EXPECT_TRUE(VNTestMedia::writePicture(photo, 400, 300, "jpg"));
      in.push_back(library({{"add", {{"file", photo}}}}));
    }
    return in;
  }
};
}  // namespace

// Opens the size editor twice in one pick. Cancelling the first returns to the grid without an
// answer; Done in the second answers and closes the picker, which the last pick shows by opening.
TEST_F(GalleryHandOffHostTest, AGridCropAnswersOneFileAsMultipleAndItsCancelKeepsThePicker) {
  auto lines = run(photoLines(), {
      pick("crop", kCropOptions, "", "w1"), kAdvance, {{"snapshot", shot("grid.png")}},
      kFirstCell, kAdvance, kAdvance, {{"snapshot", shot("size-editor.png")}},
      kCropCancel, kAdvance, {{"snapshot", shot("after-cancel.png")}},
      kFirstCell, kAdvance, kAdvance, kCropDone, kAdvance, kAdvance,
      {{"snapshot", shot("after-crop.png")}},
      pick("again", {}, "", "w1"), kAdvance,
  });
  expectNoErrors(lines);
  const json cropped = pickFiles(lines, "crop");
  ASSERT_TRUE(cropped.is_object()) << answers(lines, "crop").size();
  EXPECT_EQ(cropped["multiple"], true) << "even though the pick did not ask for several";
  ASSERT_EQ(cropped["files"].size(), 1u);
  const auto jpeg = readFileBytes(pathOfFileURL(cropped["files"][0]));
  ASSERT_TRUE(jpeg && jpeg->size() > 2);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  auto decoded = CGImage::decode(*jpeg, false);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->frames[0]->width(), 300);
  EXPECT_EQ(decoded->frames[0]->height(), 200);
  EXPECT_EQ(answers(lines, "crop").size(), 1u) << "the cancel answered nothing";
  // The cancel went back to the grid as it was: its bar and first cell are shown again.
  for (auto [x, y] : {std::pair{195, 60}, std::pair{50, 150}}) {
    EXPECT_EQ(pixel(shot("after-cancel.png"), x, y), pixel(shot("grid.png"), x, y)) << x << "," << y;
    EXPECT_NE(pixel(shot("size-editor.png"), x, y), pixel(shot("grid.png"), x, y)) << x << "," << y;
  }
  EXPECT_TRUE(answers(lines, "again").empty()) << "the picker closed: the next pick opened";
}


namespace {
// Strong red, as the draw tool's default colour and nowhere in the test photos.
int redPixels(const CGImage& image, CGRect area) {
  // Counts over a half-open range and expects the area to lie inside the image. The limits leave
  // room for the shift in colour that JPEG brings.
  int n = 0;
  for (int y = int(area.origin.y); y < int(CGRectGetMaxY(area)); ++y)
    for (int x = int(area.origin.x); x < int(CGRectGetMaxX(area)); ++x) {
      const auto p = image.pixelAt(x, y);
      n += p[0] > 200 && p[1] < 80 && p[2] < 80;
    }
  return n;
}
int redPixelsIn(const std::string& png, CGRect area) {
  // An unreadable snapshot gives -1, not 0, so that a check for no red fails as well as a check
  // for some.
  auto bytes = readFileBytes(png);
  auto decoded = bytes ? CGImage::decode(*bytes, false) : std::nullopt;
  return decoded ? redPixels(*decoded->frames[0], area) : -1;
}
}  // namespace

// Follows one edit through the editor, the preview page, the grid cell and the written file. After
// the return to the grid the photo is opened again, selected and confirmed from the preview.
// Nothing is drawn the second time, so red in the file means that the earlier edit was kept.
TEST_F(GalleryHandOffHostTest, AnEditFromThePreviewShowsOnThePageAndTheGridAndIsWhatThePickWrites) {
  // 390 / 8 = 48.75 is the middle of the first of four equal parts of the width, and 844 - 34 - 22
  // = 788 is the height of the buttons in the bottom bar.
  const json edit = tap(30, 785), drawTool = tap(390.0 / 8, 844 - 34 - 22), editorDone = tap(348, 44);
  const json back = tap(22, 66), select = tap(358, 64), previewDone = tap(348, 785);
  auto lines = run(photoLines(), {
      pick("edit", {{"editable", true}, {"filter", "image"}}, "", "w1"), kAdvance, {{"snapshot", shot("grid0.png")}},
      kFirstCell, kAdvance, kAdvance,
      edit, kAdvance, kAdvance, drawTool, kAdvance,
      {{"drag", {{60, 380}, {200, 420}, {330, 400}}}, {"seconds", 0.5}}, {{"advance", 2}},
      {{"snapshot", shot("full-editor.png")}},
      editorDone, kAdvance, kAdvance, {{"snapshot", shot("page.png")}},
      back, kAdvance, kAdvance, {{"snapshot", shot("grid1.png")}},
      kFirstCell, kAdvance, kAdvance, select, kAdvance, previewDone, kAdvance, kAdvance, kAdvance,
  });
  expectNoErrors(lines);
  // A 400 x 300 photo fitted to the width of 390 is 292.5 high and, centred in 844, starts at
  // 275.75, hence 276 and 292. The drawn points lie between y = 380 and 420, inside it.
  const CGRect picture = CGRectMake(0, 276, 390, 292), cell = CGRectMake(0, 100, 100, 100);
  EXPECT_GT(redPixelsIn(shot("full-editor.png"), picture), 100) << "the stroke";
  EXPECT_GT(redPixelsIn(shot("page.png"), picture), 100) << "the page shows the edit";
  // The cell must hold no red before the edit, or the count after it would prove nothing.
  EXPECT_EQ(redPixelsIn(shot("grid0.png"), cell), 0);
  EXPECT_GT(redPixelsIn(shot("grid1.png"), cell), 0) << "and so does the grid cell";
  const json picked = pickFiles(lines, "edit");
  ASSERT_TRUE(picked.is_object()) << answers(lines, "edit").size();
  ASSERT_EQ(picked["files"].size(), 1u);
  auto bytes = readFileBytes(pathOfFileURL(picked["files"][0]));
  ASSERT_TRUE(bytes);
  auto decoded = CGImage::decode(*bytes, false);
  ASSERT_TRUE(decoded);
  const auto& file = *decoded->frames[0];
  EXPECT_GT(redPixels(file, CGRectMake(0, 0, file.width(), file.height())), 100) << "the file holds the edit";
}

