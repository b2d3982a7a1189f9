/*
 * Checks the answers to getVideoInfo, getAudioInfo and getImageInfo against small samples with
 * known properties. A test generates a video, sound or picture, puts it in a sandbox folder or
 * behind a loopback HTTP server, sends the action through the fixture and compares the JSON that
 * comes back. Video and audio failures arrive as an error status, while getImageInfo reports them
 * as a message with code -1. Routes are registered before the server starts, and limits are set
 * before the request they should affect.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/LimitsScope.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "plugins/core/file/FileTestSupport.h"
#include "plugins/core/file/ImageFixtures.h"
#include "plugins/core/file/ImageInfo.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
class ZPFileMediaTest : public FileFixture {};

// The body is moved into the handler and the type copied, because the handler runs long after this
// function's parameters are gone. Each request builds a fresh string, so the same route can be
// fetched repeatedly.
void serve(LoopbackHTTPServer& server, const std::string& path, std::vector<uint8_t> body, const std::string& type) {
  server.server().Get(path, [body = std::move(body), type](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(body.begin(), body.end()), type.c_str());
  });
}
}  // namespace

TEST_F(ZPFileMediaTest, PortraitVideoSwapsTheSizeButNotTheResolution) {
  VideoFixture fixture;
  fixture.width = 64, fixture.height = 48, fixture.frames = 30, fixture.fps = 25;  // 1.2 s
  // The matrix sends (x, y) to (48 - y, x). A 64 by 48 frame therefore fills 48 by 64, and the 48
  // offset keeps it out of negative coordinates.
  fixture.transform = {0, 1, -1, 0, 48, 0};  // recorded turned by 90 degrees
  fixture.title = "Portrait";
  ASSERT_TRUE(MediaFixtures::writeVideo(doc() + "/portrait.mp4", fixture));
  auto info = call("getVideoInfo", json{{"filePath", "_doc/portrait.mp4"}}).message;
  EXPECT_EQ(info["orientation"], "right");
  // Width and height describe the picture as displayed, after the turn, while "resolution" keeps
  // the stored 64*48.
  EXPECT_EQ(info["width"], 48.0);
  EXPECT_EQ(info["height"], 64.0);
  EXPECT_EQ(info["resolution"], "64*48");
  EXPECT_EQ(info["duration"], 2.0);  // rounded up
  EXPECT_EQ(info["type"], "video/mp4");
  EXPECT_EQ(info["fps"], 25.0);
  EXPECT_EQ(info["size"], static_cast<int64_t>(fs::file_size(doc() + "/portrait.mp4")));
  EXPECT_GT(info["bps"].get<int64_t>(), 0);
  EXPECT_EQ(info["com.apple.itunes"]["title"], "Portrait");
}

TEST_F(ZPFileMediaTest, OrientationsFromTransforms) {
  struct Case {
    AVAffineTransform transform;
    const char* orientation;
    double width;
  } cases[] = {{{1, 0, 0, 1, 0, 0}, "up", 64}, {{0, -1, 1, 0, 0, 64}, "left", 48}, {{-1, 0, 0, -1, 64, 48}, "down", 64}};
  for (const auto& c : cases) {
    VideoFixture fixture;
    fixture.width = 64, fixture.height = 48, fixture.frames = 5;
    fixture.transform = c.transform;
    ASSERT_TRUE(MediaFixtures::writeVideo(doc() + "/v.mov", fixture));
    // An absolute path is accepted here just as the "_doc/" form is in the portrait test.
    auto info = call("getVideoInfo", json{{"filePath", doc() + "/v.mov"}}).message;
    EXPECT_EQ(info["orientation"], c.orientation);
    EXPECT_EQ(info["width"], c.width) << c.orientation;
    EXPECT_EQ(info["type"], "video/quicktime");
  }
}

TEST_F(ZPFileMediaTest, AudioInformationAndFailures) {
  ASSERT_TRUE(MediaFixtures::writeAudio(doc() + "/a.wav", 2.25));
  auto info = call("getAudioInfo", json{{"filePath", "_doc/a.wav"}}).message;
  // The 2.25 s recording is reported as 3, since durations are rounded up to whole seconds.
  EXPECT_EQ(info["duration"], 3.0);
  EXPECT_EQ(info["size"], static_cast<int64_t>(fs::file_size(doc() + "/a.wav")));
  EXPECT_FALSE(info.contains("orientation"));
  writeFile(doc() + "/bad.mp3", "not audio");
  auto bad = call("getAudioInfo", json{{"filePath", "_doc/bad.mp3"}});
  // Status 2 marks an error, and the count of 1 makes sure that undecodable audio is answered
  // once, not left hanging or answered twice.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.count, 1);
  // The file really exists, so error 4 comes from the read permission and can't be confused with a
  // missing file.
  writeFile(dataFolder() + "/secret.wav", "x");
  EXPECT_EQ(call("getAudioInfo", json{{"filePath", dataFolder() + "/secret.wav"}}).text(), "error 4");
}

TEST_F(ZPFileMediaTest, ImageInformationFromFiles) {
  // The last argument, 6, is the orientation stored in the picture. It comes back as "right", with
  // the 40 by 20 pixels reported as 20 by 40.
  auto jpeg = makeTestImage(40, 20, "jpeg", 6);
  ASSERT_FALSE(jpeg.empty());
  ASSERT_TRUE(writeFileAtomically(doc() + "/turned.jpg", jpeg.data(), jpeg.size()));
  auto info = callWithArgs("getImageInfo", json::array({"cb1", "_doc/turned.jpg"})).message;
  // Comparing the whole object also fails on an unexpected extra key, which separate field checks
  // would miss.
  EXPECT_EQ(info, json({{"path", "file://" + doc() + "/turned.jpg"},
                        {"width", 20.0},
                        {"height", 40.0},
                        {"orientation", "right"},
                        {"type", "jpeg"}}));
  auto png = makeTestImage(3, 2, "png");
  ASSERT_TRUE(writeFileAtomically(doc() + "/p.png", png.data(), png.size()));
  auto flat = callWithArgs("getImageInfo", json::array({"cb2", doc() + "/p.png"})).message;
  EXPECT_EQ(flat["width"], 3.0);
  EXPECT_EQ(flat["orientation"], "up");
  EXPECT_EQ(flat["type"], "png");
  writeFile(doc() + "/fake.png", "not a picture");
  EXPECT_EQ(callWithArgs("getImageInfo", json::array({"cb3", "_doc/fake.png"})).message,
            json({{"code", -1}, {"message", "Failed to read picture information"}}));
  EXPECT_EQ(callWithArgs("getImageInfo", json::array({"cb4", "_doc/none.png"})).message["code"], -1);
}

TEST_F(ZPFileMediaTest, ImageInformationOverHTTP) {
  LoopbackHTTPServer server;
  serve(server, "/pic.png", makeTestImage(5, 7, "png"), "image/png");
  serve(server, "/text", {'h', 'i'}, "text/plain");
  server.start();
  // The third argument names where to keep the download. The answer then gives that place as a
  // file URL.
  auto saved = callWithArgs("getImageInfo", json::array({"cb1", server.url("/pic.png"), "_downloads/pic.png"}));
  EXPECT_EQ(saved.message, json({{"path", "file://" + downloads() + "/pic.png"},
                                 {"width", 5.0},
                                 {"height", 7.0},
                                 {"orientation", "up"},
                                 {"type", "png"}}));
  // The saved copy is read back to show that picture bytes reached the disk; imageFormatOf gives 1
  // for this PNG.
  EXPECT_EQ(ImageInfo::imageFormatOf(*readFileBytes(downloads() + "/pic.png")), 1);
  // Without a save path the size is still read from the downloaded data, but "path" is empty.
  auto unsaved = callWithArgs("getImageInfo", json::array({"cb2", server.url("/pic.png")}));
  EXPECT_EQ(unsaved.message["path"], "");
  EXPECT_EQ(unsaved.message["height"], 7.0);

  const json failedDownload = {{"code", -1}, {"message", "Failed to download image"}};
  // No route is registered for this name, so the server answers 404 and the download counts as
  // failed.
  EXPECT_EQ(callWithArgs("getImageInfo", json::array({"cb3", server.url("/missing.png")})).message, failedDownload);
  // A save path outside what pages may write is refused before anything is fetched.
  EXPECT_EQ(callWithArgs("getImageInfo", json::array({"cb4", server.url("/pic.png"), dataFolder() + "/x.png"})).message,
            failedDownload);
  EXPECT_FALSE(fs::exists(dataFolder() + "/x.png"));
  // This download succeeds and only the decoding fails, hence the other message.
  EXPECT_EQ(callWithArgs("getImageInfo", json::array({"cb5", server.url("/text")})).message["message"],
            "Failed to read picture information");
}

TEST_F(ZPFileMediaTest, APictureThatDripsForEverIsCutAtTheTimeLimit) {
  ResourceLimits limits;
  // One second is far below the 20 s the peer is willing to go on, so the limit is reached first.
  limits.mediaSourceSeconds = 1;
  LimitsScope scope(limits);
  LoopbackHTTPServer server;
  server.server().Get("/drip.png", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("image/png", [sent = 0](size_t, httplib::DataSink& sink) mutable {
      // A slow peer: a byte every 50 ms, never stalling; it gives up after 20 s by itself.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Returning false ends the stream at the 400th call: 400 waits of 50 ms make 20 s. A timeout
      // on silence alone would not fire, as a byte keeps arriving.
      return ++sent < 400 && sink.write("x", 1);
    });
  });
  server.start();
  EXPECT_EQ(callWithArgs("getImageInfo", json::array({"cb1", server.url("/drip.png")})).message,
            json({{"code", -1}, {"message", "Failed to download image"}}));
}

