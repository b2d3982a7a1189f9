/*
 * Drives the image slider with simulated touches in the fixture's window and checks what its
 * getters and its delegate report afterwards. Each test gets its slider from `shown`, which lays
 * it out before a gesture, and a swipe runs the clock on so that paging can settle before the
 * index is read. Long presses land in a recorder that the fixture owns. The download test moves
 * the sandbox home and starts its loopback server before it shows the slider.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <httplib.h>

#include "platform/core/nview/ZPNativeImageSliderView.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/graphics/CGImage.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIWindow.h"

using json = nlohmann::json;

namespace {
class Presses : public VNSlidrImageItemDelegate {
 public:
  void longPressForIndex(int64_t index, const std::string& url, const std::string& path) override {
    seen.push_back({{"index", index}, {"url", url}, {"path", path}});
  }
  // One record per press, in order of arrival, kept as JSON so that a test can compare whole
  // records.
  std::vector<json> seen;
};

class ZPNativeImageSliderViewTest : public UIKitFixture {
 protected:
  std::shared_ptr<ZPNativeImageSliderView> shown(const json& options) {
    auto slider = ZPNativeImageSliderView::initWithOptions(options);
    slider->setFrame(window()->bounds());
    // The slider holds its delegate weakly; the fixture's `presses` member is what keeps the
    // recorder alive.
    slider->setDelegate(presses);
    window()->addSubview(slider);
    window()->layoutIfNeeded();
    return slider;
  }
  // One page to the left (the next image).
  void swipeLeft() {
    const auto b = window()->bounds();
    // The drag stops 20 points short of both edges, so it covers the page width less 40.
    Device::current().touchscreen().drag({{b.size.width - 20, 400}, {20, 400}}, 0.3);
    advance(0.5);
  }
  std::shared_ptr<Presses> presses = std::make_shared<Presses>();
};
}  // namespace

TEST_F(ZPNativeImageSliderViewTest, SwipesTurnPagesAndTheIndicatorFollows) {
  auto slider = shown({{"images", {{{"src", "/a.png"}}, {{"src", "/b.png"}}, "/c.png"}}, {"indicator", 2}});
  EXPECT_EQ(slider->numberOfImages(), 3u);
  EXPECT_EQ(slider->indicatorText(), "1/3");
  swipeLeft();
  EXPECT_EQ(slider->currentIndex(), 1);
  EXPECT_EQ(slider->indicatorText(), "2/3");
  swipeLeft();
  swipeLeft();  // no page after the last without loop
  EXPECT_EQ(slider->currentIndex(), 2);
}

TEST_F(ZPNativeImageSliderViewTest, LoopGoesFromTheLastImageToTheFirst) {
  // Starts on the last image so that one swipe crosses the end. Looping pages show items 1, 0, 1,
  // 0: item 1 sits on page 2, and the swipe lands on page 3, the copy of item 0.
  auto slider = shown({{"images", {"/a.png", "/b.png"}}, {"loop", true}, {"current", 1}});
  EXPECT_EQ(slider->currentIndex(), 1);
  swipeLeft();
  EXPECT_EQ(slider->currentIndex(), 0);
  swipeLeft();
  EXPECT_EQ(slider->currentIndex(), 1);
}

TEST_F(ZPNativeImageSliderViewTest, AppendingKeepsTheCurrentImage) {
  auto slider = shown({{"images", {"/a.png", "/b.png"}}, {"current", 1}});
  // Braces around one string make a JSON array with one element, the list form that the method
  // takes.
  slider->setContentImages(json{"/c.png"}, "", true);
  EXPECT_EQ(slider->numberOfImages(), 3u);
  EXPECT_EQ(slider->currentIndex(), 1);
  EXPECT_EQ(slider->urlAtIndex(2), "/c.png");
  // The 7 is neither a record nor a source text, so only one image counts.
  slider->setContentImages(json{{{"src", "/d.png"}}, 7}, "", false);
  EXPECT_EQ(slider->numberOfImages(), 1u);
  EXPECT_EQ(slider->currentIndex(), 0);
}

TEST_F(ZPNativeImageSliderViewTest, LongPressReportsTheCurrentImage) {
  // Port 1 on the loopback host refuses at once: the remote image never arrives.
  auto slider = shown({{"images", {"/a.png", "http://127.0.0.1:1/b.png"}}});
  const auto b = window()->bounds();
  swipeLeft();
  Device::current().touchscreen().longPress({b.size.width / 2, 400}, 1.0);
  runUntilIdle();
  // A remote image that is not on disk has no path.
  EXPECT_EQ(presses->seen, std::vector<json>{json({{"index", 1}, {"url", "http://127.0.0.1:1/b.png"}, {"path", ""}})});
  // A local source is its own path; the test puts no file there.
  EXPECT_EQ(slider->pathAtIndex(0), "/a.png");
}

TEST_F(ZPNativeImageSliderViewTest, RemoteImagesAreDownloadedIntoTheTemporaryFolder) {
  TempDir home;
  // The home must move before the slider is shown, since loading writes its copies below it.
  NSSandbox::setHome(home.path());
  // 3 x 2 pixels at 4 bytes each take the 24 bytes.
  auto image = UIImage::imageWithCGImage(CGImage::withPixels(3, 2, std::vector<uint8_t>(24, 200)));
  const auto png = UIImagePNGRepresentation(*image);
  LoopbackHTTPServer http;
  http.server().Get("/pic.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(png.begin(), png.end()), "image/png");
  });
  http.server().Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  http.start();
  // The query checks that the copy's extension comes from the URL's path: the file must end in
  // ".png".
  auto slider = shown({{"images", {http.url("/pic.png?size=2"), http.url("/missing.png")}}});
  runUntilIdle();
  ASSERT_TRUE(slider->imageAtIndex(0));
  EXPECT_EQ(slider->imageAtIndex(0)->size().width, 3);
  const std::filesystem::path file = slider->pathAtIndex(0);
  // The copy lies exactly one folder below the temporary folder.
  EXPECT_EQ(file.parent_path().parent_path(), std::filesystem::path(NSSandbox::tmp()));
  EXPECT_EQ(file.extension(), ".png");
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_FALSE(slider->imageAtIndex(1));
  EXPECT_EQ(slider->pathAtIndex(1), "");
  Device::current().touchscreen().longPress({100, 400}, 1.0);
  runUntilIdle();
  ASSERT_EQ(presses->seen.size(), 1u);
  EXPECT_EQ(presses->seen[0]["path"], file.string());
  http.stop();
}
