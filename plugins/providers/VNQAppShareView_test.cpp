/*
 * Checks the messages the share panel composes, and the errors the messaging engine makes from its
 * codes. Each panel test stores texts through one of the show calls with no view, then asks
 * messageForType for a share type and compares the JSON. The panel is one shared instance that
 * remembers its texts, so the fixture resets it before and after each test.
 */
#include "plugins/providers/VNQAppShareView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/MainQueueFixture.h"
#include "plugins/providers/WXEngine.h"

using nlohmann::json;

namespace {
// The address expected for app id A1 when an app share brings no href.
constexpr const char* kPage = "https://s.vexo.invalid/s/A1?__f=d3&__quickrun";

class VNQAppShareViewTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    VNQAppShareView::TEST_reset();
  }
  void TearDown() override {
    VNQAppShareView::TEST_reset();
    MainQueueFixture::TearDown();
  }
  // Initialised when the fixture is constructed, before SetUp; the shared pointer keeps this panel
  // alive across the reset there.
  std::shared_ptr<VNQAppShareView> panel = VNQAppShareView::Instance();
};

TEST_F(VNQAppShareViewTest, AppSharesTakeTheirTextsOrTheDefaults) {
  panel->showSharePanel(nullptr, "Demo", "A1", std::nullopt, std::nullopt, std::nullopt);
  const std::string shortText = "\"Demo\"是个很赞的App，如果你有快跑引擎还能省流量秒装，快来体验吧!";
  EXPECT_EQ(panel->messageForType(1),
            json({{"title", "Demo"}, {"content", shortText}, {"href", kPage}, {"extra", {{"scene", "WXSceneSession"}}}}));
  // A timeline message has no content or href entry, so text and address are joined by a space in
  // the title.
  EXPECT_EQ(panel->messageForType(0), json({{"title", shortText + " " + kPage}, {"extra", {{"scene", "WXSceneTimeline"}}}}));
  // Without an icon path no picture entry is made.
  EXPECT_EQ(panel->messageForType(3), json({{"content", shortText}, {"href", kPage}}));

  panel->showSharePanel(nullptr, "Demo", "A1", "/i.png", "https://a.b/", std::nullopt);
  EXPECT_EQ(panel->messageForType(2),
            json({{"title", "Demo"}, {"content", "\"Demo\" https://a.b/"}, {"pictures", {"file:///i.png"}}}));
  EXPECT_EQ(panel->mode(), 0);
}

TEST_F(VNQAppShareViewTest, MissingTextsCountAsAbsent) {
  panel->showSharePanel(nullptr, std::nullopt, "A1", std::nullopt, std::nullopt, std::nullopt);
  const json friends = panel->messageForType(1);
  EXPECT_FALSE(friends.contains("title"));
  EXPECT_EQ(friends["content"].get<std::string>().find("(null)"), std::string::npos);
  // Starts over so that A1 from the share above cannot supply an address.
  VNQAppShareView::TEST_reset();
  auto fresh = VNQAppShareView::Instance();
  fresh->showSharePanel(nullptr, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);  // nothing given
  EXPECT_FALSE(fresh->messageForType(3).contains("href"));
}

TEST_F(VNQAppShareViewTest, PageSharesPairTheContentWithThePageAddress) {
  panel->showSharePanelTitle(nullptr, "ignored", "Look", "https://p.x/");
  EXPECT_EQ(panel->mode(), 1);
  EXPECT_EQ(panel->messageForType(0), json({{"title", "\"Look\" https://p.x/"}, {"extra", {{"scene", "WXSceneTimeline"}}}}));
  EXPECT_EQ(panel->messageForType(1), json({{"title", "Look"},
                                            {"content", "Look"},
                                            {"href", "https://p.x/"},
                                            {"extra", {{"scene", "WXSceneSession"}}}}));
  // No picture entry here, as a page share brings no icon path.
  EXPECT_EQ(panel->messageForType(2), json({{"title", "Look"}, {"content", "\"Look\" https://p.x/"}}));
}

TEST(WXEngineTest, ErrorsCarryTheAppsTextOrTheirOwn) {
  EXPECT_EQ(WXEngine::getErrorWithCode(-2)->localizedDescription(), "User clicks to cancel and return");
  EXPECT_EQ(WXEngine::getErrorWithCode(-2, "")->localizedDescription(), "User clicks to cancel and return");
  // A non-empty text wins over the code's own; -7 below has neither, so no error is made.
  EXPECT_EQ(WXEngine::getErrorWithCode(-3, "busy")->localizedDescription(), "busy");
  EXPECT_EQ(WXEngine::getErrorWithCode(-99)->domain, "WeChat Share");
  EXPECT_FALSE(WXEngine::getErrorWithCode(-7));
}
}  // namespace
