/*
 * Exercises the tips both through hx_showInView, which ties the counts to the overlay, and through
 * the overlay alone, above a parent of 300 by 400. The earlier tests read the saved file back to
 * see how counts run down, outlast the manager and stand still while tips are disabled. The later
 * ones check placement, taps and the completion, using advance() to get past the 0.25 s fade.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/photo/bars/HXTipsGuideManager.h"
#include "editor/photo/bars/HXTipsGuideView.h"
#include "editor/photo/bars/NSObjectHXTipsGuideView.h"
#include "platform/device/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/PropertyList.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

// Gives each test its own home folder and a new manager, so no count carries over from one test to
// the next.
class HXTipsGuideTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // Has to precede the next manager() call, because the manager fixes its path from the caches
    // folder when it is built.
    NSSandbox::setHome(dir.file("sandbox"));
    HXTipsGuideManager::TEST_reset();
    parent = addView(CGRectMake(0, 0, 300, 400));
  }
  void TearDown() override {
    HXTipsGuideManager::TEST_reset();
    UIKitFixture::TearDown();
  }
  // Class and area are fixed, so requests differ only in count and tip, and the tip alone picks
  // the record.
  std::shared_ptr<HXTipsGuideView> ask(uint64_t times = 1, const std::string& tip = "Pinch") {
    return hx_showInView("HXStickerView", parent, std::vector<CGRect>{CGRectMake(20, 30, 60, 40)},
                         std::vector<std::string>{tip}, times);
  }
  // Reads the file and not the manager's memory, so it proves that a change was saved; gives null
  // when there is no file or it does not parse.
  nlohmann::json stored() {
    auto bytes = readFileBytes(HXTipsGuideManager::manager().dataPath());
    if (!bytes) return nullptr;
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 6), "bplist") << "a binary property list";
    auto parsed = propertyListFromData(*bytes);
    return parsed ? parsed.value() : nullptr;
  }
  TempDir dir;
  std::shared_ptr<UIView> parent;
};

TEST_F(HXTipsGuideTest, TheDefaultCountShowsOnceAlsoAfterARestart) {
  auto overlay = ask();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(HXTipsGuideManager::manager().dataPath(), NSSandbox::caches() + "/HXTipsGuideManager/HXTipsGuide.plist");
  // The keys are "HXStickerView" and "Pinch" in Base64. The request stored 1 and its own showing
  // used that up, hence -1.
  EXPECT_EQ(stored(), (nlohmann::json{{"SFhTdGlja2VyVmlldw==", {{"UGluY2g=", -1}}}}));
  EXPECT_EQ(overlay->superview(), parent);
  EXPECT_FALSE(ask());
  // Drops only the memory, so the refusal below must come from the -1 in the file.
  HXTipsGuideManager::TEST_reset();
  EXPECT_FALSE(ask()) << "read back from the file";
}

TEST_F(HXTipsGuideTest, CountsRunDownAndAnotherCountChangesNothing) {
  std::vector<nlohmann::json> counts;
  for (int i = 0; i < 4; ++i) {
    const bool shown = ask(3) != nullptr;
    EXPECT_EQ(shown, i < 3) << "request " << i;
    counts.push_back(stored()["SFhTdGlja2VyVmlldw=="]["UGluY2g="]);
  }
  // The first request stores 3 and counts it down to 2; the later ones find a record and their 3
  // is ignored. The fourth is refused and leaves -1 alone.
  EXPECT_EQ(counts, (std::vector<nlohmann::json>{2, 1, -1, -1}));
  EXPECT_TRUE(ask(0, "Always"));
  EXPECT_TRUE(ask(0, "Always")) << "0 shows every time";
  EXPECT_TRUE(hx_showInView("HXStickerDisplayView", parent, std::vector<CGRect>{CGRectMake(0, 0, 1, 1)},
                            std::vector<std::string>{"Pinch"}))
      << "another class counts apart";
}

TEST_F(HXTipsGuideTest, DisabledTipsWriteTheirRecordAndShowNothing) {
  HXTipsGuideManager::manager().setEnable(false);
  EXPECT_FALSE(ask(2));
  // Still 2, since isValidWithClass returns before counting down when tips are disabled.
  EXPECT_EQ(stored()["SFhTdGlja2VyVmlldw=="]["UGluY2g="], 2);
  HXTipsGuideManager::manager().removeClass("HXStickerView");
  // Removing the last class leaves a file with an empty object, not a missing file.
  EXPECT_EQ(stored(), nlohmann::json::object());
}

TEST_F(HXTipsGuideTest, AnUpperLeftAreaGetsTheArrowBelowAndTheTextToItsRight) {
  auto overlay = HXTipsGuideView::create();
  int shownSteps = 0;
  overlay->setDidShowTips([&](int64_t) { ++shownSteps; });
  overlay->showInView(parent, std::vector<CGRect>{CGRectMake(20, 30, 60, 40), CGRectMake(200, 300, 50, 50)},
                      std::vector<std::string>{"Pinch to zoom the sticker", "Second"});
  advance(0.25);
  EXPECT_EQ(overlay->alpha(), 1);
  EXPECT_EQ(overlay->TEST_arrowName(), "left_top");
  const CGRect arrow = overlay->TEST_arrowView()->frame();
  // The area {20, 30, 60, 40} has its centre at (50, 50) and ends at y = 70, which gives x = 50
  // and y = 70 + 8.
  EXPECT_EQ(arrow.origin.x, 50) << "left side at the area's centre";
  EXPECT_EQ(arrow.origin.y, 78) << "8 below the area";
  const CGRect label = overlay->TEST_tipsLabel()->frame();
  EXPECT_GE(label.origin.x, arrow.origin.x);
  EXPECT_LE(CGRectGetMaxX(label), 300 - 6);
  EXPECT_EQ(label.origin.y, CGRectGetMaxY(arrow) + 10);
  auto shot = UIViewRenderer::renderView(*parent, 1);
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/tips-guide.png", 8), 0.002);

  overlay->next();
  // The second area's centre, (225, 325), lies right of and below the parent's centre, (150, 200).
  EXPECT_EQ(overlay->TEST_arrowName(), "right_down") << "lower right area: arrow above, to its left";
  EXPECT_EQ(shownSteps, 2);
  bool done = false;
  overlay->setCompletion([&] { done = true; });
  // The index is now 2, equal to the count, so this call starts the fade instead of a step.
  overlay->next();
  EXPECT_FALSE(done);
  advance(0.25);
  EXPECT_TRUE(done);
  EXPECT_FALSE(overlay->superview());
}

// Each point gets a fresh overlay on the same parent, which works because the previous one has
// been detached by then.
TEST_F(HXTipsGuideTest, ATapAnywhereOnTheOverlayMovesOnAndTheLastOneLetsItGo) {
  // Dimmed sides, the clear area, the arrow and the text of the first step.
  const Touchscreen::Point points[] = {{150, 10}, {150, 350}, {5, 50}, {250, 50}, {50, 50}, {55, 90}, {150, 115}};
  for (const auto& at : points) {
    SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
    auto overlay = HXTipsGuideView::create();
    bool done = false;
    overlay->setCompletion([&] { done = true; });
    overlay->showInView(parent, std::vector<CGRect>{CGRectMake(20, 30, 60, 40), CGRectMake(200, 300, 50, 50)},
                        std::vector<std::string>{"Pinch to zoom the sticker", "Second"});
    advance(0.25);
    Device::current().touchscreen().tap(at);
    // Changing steps is not animated, so the new text is there well before a fade's length has
    // passed.
    advance(0.1);
    EXPECT_EQ(overlay->tipsStr(), "Second");
    Device::current().touchscreen().tap(at);
    // Longer than the 0.25 s fade, so the completion must have run.
    advance(0.3);
    EXPECT_TRUE(done);
    EXPECT_FALSE(overlay->superview());
  }
}

// One tip without an area makes min(0, 1) = 0 steps, so the overlay is never added, yet a caller
// waiting for the completion still gets it.
TEST_F(HXTipsGuideTest, NoAreasGiveNoOverlayAndTheCompletionAfterTheFade) {
  auto overlay = HXTipsGuideView::create();
  bool done = false;
  overlay->setCompletion([&] { done = true; });
  overlay->showInView(parent, std::vector<CGRect>{}, std::vector<std::string>{"Lonely"});
  EXPECT_FALSE(overlay->superview());
  EXPECT_FALSE(done);
  advance(0.25);
  EXPECT_TRUE(done);
}

}  // namespace
