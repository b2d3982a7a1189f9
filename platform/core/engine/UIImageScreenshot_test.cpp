// Window snapshots show what the page shows; the white test sees the page's paint.
#include "platform/core/engine/UIImageScreenshot.h"

#include <gtest/gtest.h>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/core/engine/QLRWebView.h"
#include "platform/device/Device.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

namespace {
// Each test gets a running engine with one open page, "w1", whose frame view starts at the origin
// and is 100 by 200 points. The tests share that view and its web view, so a test that moves the
// frame or adds subviews changes what its later snapshots see.
class UIImageScreenshotTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    // Set before any snapshot is taken, because the pixel counts depend on it: at scale 2, a 100
    // point width gives an image 200 pixels wide.
    Device::current().setProfile(DeviceProfile::phoneWithoutNotch());  // scale 2
    startEngine(sampleBundlePath());
    frame = app()->openFrame("w1");
    frame->view()->setFrame(CGRectMake(0, 0, 100, 200));
    // The tests need the concrete web view for setPageBackground. When the cast fails, the fatal
    // assertion here makes the test framework skip the test body, so no test uses a null web.
    web = std::dynamic_pointer_cast<QLRWebView>(frame->webEngine().webview());
    ASSERT_TRUE(web);
  }
  void TearDown() override {
    // The engine goes down while the phone profile still holds; the process-wide device is reset
    // last, so the profile does not reach the next test.
    PluginEngineFixture::TearDown();
    Device::current().reset();
  }
  std::shared_ptr<QLRCoreAppFrame> frame;
  std::shared_ptr<QLRWebView> web;
};

TEST_F(UIImageScreenshotTest, APageThatPaintedNothingIsWhite) {
  auto image = screenshot(*frame, frame->view()->frame());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), CGSizeMake(100, 200));
  EXPECT_DOUBLE_EQ(image->scale(), 2);
  EXPECT_EQ(image->CGImage()->width(), 200);
  EXPECT_TRUE(checkImageIsPureWhite(*image));
  // A near miss on purpose: this colour differs from white by 15 in the blue channel alone, so the
  // check must look at every channel and allow no such tolerance.
  web->setPageBackground(UIColor::colorWithCSS("#fffff0"));
  EXPECT_FALSE(checkImageIsPureWhite(*screenshot(*frame, frame->view()->frame())));
}

TEST_F(UIImageScreenshotTest, TheRectangleIsWhereTheFrameIs) {
  frame->view()->setFrame(CGRectMake(0, 50, 100, 200));
  // A subview's frame counts from its parent. With the parent at y 50, the mark covers y 200 to
  // 250 in the coordinates the clips use.
  auto mark = std::make_shared<UIView>(CGRectMake(0, 150, 100, 50));  // the window's lower quarter
  mark->setBackgroundColor(UIColor::blackColor());
  frame->view()->addSubview(mark);
  struct Case {
    CGRect clip;
    bool white;
    CGSize size;
  };
  // The first clip ends at y 200, exactly where the mark begins. The second runs from 190 to 250,
  // so 10 points are white and 50 black. The third overlaps the frame only in x 0 to 50 and y 50
  // to 100, hence 50 by 50.
  const Case cases[] = {
      {CGRectMake(0, 50, 100, 150), true, {100, 150}},   // above the mark
      {CGRectMake(0, 190, 100, 60), false, {100, 60}},   // over it
      {CGRectMake(-50, 0, 100, 100), true, {50, 50}},    // cut back to the window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clip.origin.y << "+" << c.clip.size.height);
    auto image = screenshot(*frame, c.clip);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), c.size);
    EXPECT_EQ(checkImageIsPureWhite(*image), c.white);
  }
  // The frame ends at y 250, so nothing overlaps and the answer is no image, not an empty one.
  EXPECT_FALSE(screenshot(*frame, CGRectMake(0, 300, 100, 10)));  // below the window
  auto whole = screenshot(*frame, frame->view()->frame());
  EXPECT_TRUE(checkImageIsPureWhite(*whole, CGImageWhiteRegionTop));
  EXPECT_FALSE(checkImageIsPureWhite(*whole, CGImageWhiteRegionBottom));
  // A view alone: its own frame gives all of it.
  EXPECT_FALSE(checkImageIsPureWhite(*screenshot(*mark, mark->frame())));
}

TEST_F(UIImageScreenshotTest, TheWebViewFillsItsWindowUntilGivenAFrame) {
  auto late = app()->openFrame("w2");
  // The order matters: the web view must exist before its window is sized, to show that a zero
  // frame of its own means following the window.
  auto web2 = late->webEngine().webview();  // made before the window has a size
  EXPECT_EQ(web2->frame(), CGRectZero);
  late->view()->setFrame(CGRectMake(0, 0, 100, 200));
  EXPECT_EQ(late->webEngine().vnWebFrame(), CGRectMake(0, 0, 100, 200));
  web2->setFrame(CGRectMake(0, 44, 100, 156));  // below a bar, say
  late->view()->setFrame(CGRectMake(0, 0, 120, 240));
  // Once the web view has a frame of its own, resizing the window to 120 by 240 leaves it alone.
  EXPECT_EQ(late->webEngine().vnWebFrame(), CGRectMake(0, 44, 100, 156));
}

TEST(QLRWebViewTest, TheBodyBackgroundComesFromTheStyleSheet) {
  struct Case {
    const char* css;
    const char* colour;  // null: none
  };
  // Selectors match in either case and within a list, and comments do not count. The later body
  // rule wins, even over an earlier one marked important. A class called body, a background
  // without a colour and an unclosed rule all give none.
  const Case cases[] = {
      {"body { background-color: #ff0000 }", "#ff0000"},
      {"html,BODY{background:url(a.png) rgb(0, 0, 255) no-repeat}", "#0000ff"},
      {"/* body { background: red } */ p { color: red }", nullptr},
      {"body { color: red; background: green !important; } body { background: blue }", "#0000ff"},
      {".body { background: red }", nullptr},
      {"body { background: url(x.png) }", nullptr},
      {"body { background: red", nullptr},  // never closed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.css);
    auto colour = QLRWebViewBodyBackground(c.css);
    if (!c.colour) {
      EXPECT_FALSE(colour);
      continue;
    }
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->CSSColor(), c.colour);
  }
}
}  // namespace

namespace {
TEST(QLRWebViewTest, AnHTMLDocumentShowsItsTextAndStyleSheets) {
  struct Case {
    const char* html;
    const char* text;
    const char* styleSheet;
  };
  // Tags go and their text stays, but script and style contents are not page text. Each sheet is
  // followed by a newline in styleSheet. A tag cut off at the end is dropped together with the
  // space before it.
  const Case cases[] = {
      {"<p>Hello <b>you</b></p>", "Hello you", ""},
      {"<html><head><STYLE>body{background:red}</STYLE><script>var a = '<p>no</p>';</script></head>"
       "<body>a&amp;b&lt;c&nbsp;d <!-- hidden --></body></html>",
       "a&b<c d", "body{background:red}\n"},
      {"<p>cut off <span", "cut off", ""},
      {"<head><style>p{}</style></head>x", "x", "p{}\n"},  // an end tag right after the sheet's
      {"   \n ", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    auto content = QLRWebViewContentOfHTML(c.html);
    EXPECT_EQ(content.text, c.text);
    EXPECT_EQ(content.styleSheet, c.styleSheet);
  }
}

TEST(QLRWebViewTest, HTMLRunsItsClassicScriptsInDocumentOrder) {
  // Six script elements give four entries: the template and the module are left out, and the rest
  // keep their order whether inline or loaded by src.
  auto content = QLRWebViewContentOfHTML(
      "<script>one()</script><SCRIPT SRC='js/a.js?v=1&amp;w=2'></SCRIPT>"
      "<script type=\"text/template\"><p>not run</p></script><script type=module>import x</script>"
      "<script type=\"text/javascript\" data-src=\"no\">two()</script><script src=b.js></script>");
  ASSERT_EQ(content.scripts.size(), 4u);
  EXPECT_EQ(content.scripts[0].source, "one()");
  // Attribute values are decoded too, so the escaped ampersand in the query comes out as a plain
  // one.
  EXPECT_EQ(content.scripts[1].src, "js/a.js?v=1&w=2");
  EXPECT_EQ(content.scripts[2].source, "two()");
  // An attribute whose name merely ends in src, here data-src, must not turn an inline script into
  // a loaded one.
  EXPECT_FALSE(content.scripts[2].src);
  EXPECT_EQ(content.scripts[3].src, "b.js");
  EXPECT_EQ(content.text, "");
  EXPECT_FALSE(content.title);
  // The title is decoded, trimmed and its inner line break folded to one space, and it stays out
  // of the page text.
  auto titled = QLRWebViewContentOfHTML("<head><title> A &amp;\n B </title></head><body>text</body>");
  EXPECT_EQ(titled.title, "A & B");
  EXPECT_EQ(titled.text, "text");
}
}  // namespace
