// The engine's image loader: data URLs, page paths through the resolver, http, and failures;
// every completion on the main queue, once.
#include "platform/pageengine/WXImgLoaderDefaultImpl.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSStringEncoding.h"
#include "platform/graphics/CGImage.h"
#include "platform/pageengine/WXHandlerFactory.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"

namespace {
// Each load is run to its end and folded into one short text, so a test compares a single string
// for an image or an error.
class WXImgLoaderTest : public MainQueueFixture {
 protected:
  void TearDown() override {
    // The resolver is static and may hold a reference to a test's local TempDir, so it must not
    // outlive the test.
    WXImgLoaderDefaultImpl::setPagePathResolver(nullptr);
    MainQueueFixture::TearDown();
  }
  // "WxH" of the image, or the error's text.
  std::string load(const std::string& url) {
    std::vector<std::string> got;
    auto loader = WXHandlerFactory::handlerForProtocol(nullptr);
    loader->downloadImageWithURL(url, CGRect{}, nullptr,
                                 [&](std::shared_ptr<UIImage> image, std::optional<NSError> error, bool finished) {
                                   EXPECT_TRUE(finished);
                                   EXPECT_EQ(std::this_thread::get_id(), mainThread);
                                   got.push_back(image ? std::to_string(int(image->size().width)) + "x" +
                                                             std::to_string(int(image->size().height))
                                                       : "error " + (error ? error->localizedDescription() : ""));
                                 });
    // The main queue has not been drained yet, so a result here would mean the completion ran
    // inside the call.
    EXPECT_TRUE(got.empty());  // never at once
    runUntilIdle();
    // Exactly one entry is expected, so a repeated completion fails as surely as a missing one.
    EXPECT_EQ(got.size(), 1u) << url;
    return got.empty() ? "none" : got[0];
  }
  // Four bytes per pixel make 3 * 2 * 4 = 24 bytes; unequal sides would reveal swapped width and
  // height.
  std::vector<uint8_t> png = CGImage::withPixels(3, 2, std::vector<uint8_t>(3 * 2 * 4, 200))->pngData();
  std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(WXImgLoaderTest, DataURLsPagePathsAndHTTPLoadOnTheMainQueue) {
  EXPECT_EQ(load("data:image/png;base64," + NSStringEncoding::base64EncodedString(png)), "3x2");
  EXPECT_EQ(load("data:image/png,notbase64"), "error not a Base64 data URL");

  TempDir dir;
  // The temporary stream closes at the end of this statement, so the file is fully written before
  // a load reads it.
  std::ofstream(dir.file("a.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  EXPECT_EQ(load("_www/a.png"), "error cannot read _www/a.png");  // no resolver: no page paths
  WXImgLoaderDefaultImpl::setPagePathResolver([&](const std::string& p) -> std::optional<std::string> {
    if (p == "_www/a.png") return dir.file("a.png");
    return std::nullopt;  // the read rule refused it
  });
  // The path that failed above now loads, because the resolver is consulted on each load.
  EXPECT_EQ(load("_www/a.png"), "3x2");
  // The resolver answers none for this path, and the page sees the same error as for an unreadable
  // file.
  EXPECT_EQ(load("/etc/passwd"), "error cannot read /etc/passwd");

  LoopbackHTTPServer server;
  const std::string body(png.begin(), png.end());
  server.server().Get("/a.png", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "image/png"); });
  server.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.start();
  EXPECT_EQ(load(server.url("/a.png")), "3x2");
  // A 404 still finishes as a connection, so it is the status check that turns it into an error
  // before any decoding.
  EXPECT_EQ(load(server.url("/gone")), "error HTTP status 404");
}

// The decode is already queued when cancel is called and a data URL has no connection to abort, so
// this exercises the flag test in answer.
TEST_F(WXImgLoaderTest, ACancelledLoadNeverCompletes) {
  int calls = 0;
  auto op = WXHandlerFactory::handlerForProtocol(nullptr)->downloadImageWithURL(
      "data:image/png;base64," + NSStringEncoding::base64EncodedString(png), CGRect{}, nullptr,
      [&](std::shared_ptr<UIImage>, std::optional<NSError>, bool) { ++calls; });
  op->cancel();
  // Draining the queues lets the dropped answer run, so a count of 0 does not merely mean it was
  // still pending.
  runUntilIdle();
  EXPECT_EQ(calls, 0);
}
}  // namespace
