/*
 * Opens alerts, confirms, prompts and action sheets through plugin calls, taps their buttons and
 * compares the answers sent back to the page. The same features run under the fixture's usual
 * device profile and under an older system version, where sheets and prompts take a different path
 * inside the plugin. Several tests also read the counts of traced dialogs and native objects,
 * which must return to zero once a dialog is answered or closed.
 */
#include <gtest/gtest.h>

#include "platform/core/widgets/H5CoreAlertViewController.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/device/Device.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewRenderer.h"
#include "platform/ui/UIWindow.h"
#include "plugins/core/ui/NativeUIFixture.h"
#include "plugins/core/ui/ZPNativeUI.h"

using json = nlohmann::json;

namespace {
class ZPNativeUITest : public NativeUIFixture {
 protected:
  // Gives null when nothing is presented or when the presented controller is of another class,
  // such as the core's own alert controller.
  std::shared_ptr<UIAlertController> shownAlert() const {
    return std::dynamic_pointer_cast<UIAlertController>(presented());
  }
  // The list keeps the order on screen. It is empty both when there is no alert and when the alert
  // has no actions.
  std::vector<std::pair<std::string, UIAlertActionStyle>> shownActions() const {
    std::vector<std::pair<std::string, UIAlertActionStyle>> out;
    if (auto a = shownAlert())
      for (const auto& action : a->actions()) out.emplace_back(action->title(), action->style());
    return out;
  }
};
}  // namespace

TEST_F(ZPNativeUITest, AlertAnswersTheIndexAndDefaultsToOK) {
  // No button text is sent, so the button falls back to OK. Alert answers an object holding the
  // index, unlike confirm and the action sheet, which answer a bare number.
  call("alert", json{nullptr, {"Saved", "a1"}});
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), "Saved");
  ASSERT_TRUE(tap("OK"));
  EXPECT_EQ(answersTo("a1"), std::vector<json>{json({{"index", 0}})});
  EXPECT_FALSE(presented());
}

TEST_F(ZPNativeUITest, ConfirmRoutesByVerticalAlign) {
  struct Case {
    json slot2;
    bool coreController;
  };
  // Just the words "top" and "bottom" lead to the core's controller. "center", a number in place
  // of a word, and a plain title string in the options slot lead to another controller. Cancel is
  // the second default button in each case, hence the answer 1.
  const std::vector<Case> cases = {
      {json{{"title", "T"}, {"verticalAlign", "top"}}, true},
      {json{{"title", "T"}, {"verticalAlign", "bottom"}}, true},
      {json{{"title", "T"}, {"verticalAlign", "center"}}, false},
      {json{{"title", "T"}, {"verticalAlign", 1}}, false},
      {json("T"), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A fresh callback id for each round keeps answers from earlier rounds out of the comparison.
    const std::string cb = "c" + std::to_string(n++);
    call("confirm", json{nullptr, {"Sure?", cb, c.slot2}});
    auto shown = presented();
    ASSERT_TRUE(shown) << c.slot2;
    EXPECT_EQ(std::dynamic_pointer_cast<H5CoreAlertViewController>(shown) != nullptr, c.coreController) << c.slot2;
    ASSERT_TRUE(tap("Cancel")) << c.slot2;
    EXPECT_EQ(answersTo(cb), std::vector<json>{json(1)}) << c.slot2;
    EXPECT_FALSE(presented()) << c.slot2;
  }
  EXPECT_EQ(plugin()->traceCount(), 0u);
}

TEST_F(ZPNativeUITest, ConfirmAtTheTopUsesThePageButtonsAndSitsHigh) {
  call("confirm", json{nullptr, {"Sure?", "c", {{"buttons", {"Yes", "No", "Later"}}, {"verticalAlign", "top"}}}});
  auto core = std::dynamic_pointer_cast<H5CoreAlertViewController>(presented());
  ASSERT_TRUE(core);
  EXPECT_EQ(core->buttons(), (std::vector<std::string>{"Yes", "No", "Later"}));
  EXPECT_EQ(core->modalPresentationStyle(), UIModalPresentationStyle::OverFullScreen);
  EXPECT_LT(core->card()->frame().origin.y, 100);
  // The dialog is traced while it is open; the count after the tap shows that answering releases
  // the record.
  EXPECT_EQ(plugin()->traceCount(), 1u);
  ASSERT_TRUE(tap("Later"));
  EXPECT_EQ(answersTo("c"), std::vector<json>{json(2)});
  EXPECT_EQ(plugin()->traceCount(), 0u);
}

TEST_F(ZPNativeUITest, PromptAnswersTypedTextAndIndex) {
  call("prompt", json{nullptr, {"Name?", "p", "Who", "your name"}});
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  ASSERT_EQ(alert->textFields().size(), 1u);
  EXPECT_EQ(alert->textFields()[0]->placeholder(), "your name");
  EXPECT_EQ(shownActions(), (std::vector<std::pair<std::string, UIAlertActionStyle>>{
                                {"OK", UIAlertActionStyle::Default}, {"Cancel", UIAlertActionStyle::Cancel}}));
  // The field is found by its placeholder text, and the tap gives it the focus that typing needs.
  ASSERT_TRUE(tap("your name"));
  Device::current().keyboard().type("Ann");
  ASSERT_TRUE(tap("Cancel"));
  // Cancel still returns the typed text; the page tells the buttons apart by index alone.
  EXPECT_EQ(answersTo("p"), std::vector<json>{json({{"message", "Ann"}, {"index", 1}})});

  call("prompt", json{nullptr, {"Name?", "q", nullptr, nullptr, {"A", "B", "C"}}});
  // With three page buttons, B is at index 1, counted from 0, and the untouched field answers an
  // empty text.
  ASSERT_TRUE(tap("B"));
  EXPECT_EQ(answersTo("q"), std::vector<json>{json({{"message", ""}, {"index", 1}})});
}

TEST_F(ZPNativeUITest, ActionSheetShowsButtonsInOrderAndAnswersOnce) {
  // An empty cancel text still asks for a cancel button and gets the default label. The middle
  // button has no title, so it is left out and takes no number: Cancel is 0, Keep is 1 and Delete
  // is 2. The style word matches in upper case as well.
  json options = {{"title", "Pick"},
                  {"cancel", ""},
                  {"buttons", {{{"title", "Keep"}}, {{"style", "x"}}, {{"title", "Delete"}, {"style", "DESTRUCTIVE"}}}}};
  call("actionSheet", json{nullptr, {options, "s", "obj1"}});
  EXPECT_EQ(shownAlert()->title(), "Pick");
  EXPECT_EQ(shownActions(), (std::vector<std::pair<std::string, UIAlertActionStyle>>{
                                {"Cancel", UIAlertActionStyle::Cancel},
                                {"Keep", UIAlertActionStyle::Default},
                                {"Delete", UIAlertActionStyle::Destructive}}));
  ASSERT_TRUE(tap("Delete"));
  EXPECT_EQ(answersTo("s"), std::vector<json>{json(2)});
  EXPECT_EQ(plugin()->traceCount(), 0u);
  EXPECT_EQ(plugin()->nativeObjectCount(), 0u);
  // The page closing it after the answer changes nothing.
  call("_NativeObj_close", json{"obj1"});
  EXPECT_EQ(answersTo("s"), std::vector<json>{json(2)});

  call("actionSheet", json{nullptr, {options, "s2", "obj2"}});
  ASSERT_TRUE(tap("Cancel"));
  EXPECT_EQ(answersTo("s2"), std::vector<json>{json(0)});
}

TEST_F(ZPNativeUITest, ClosingASheetAnswersMinusOneOnce) {
  call("actionSheet", json{nullptr, {{{"buttons", {{{"title", "One"}}}}}, "s", "obj"}});
  ASSERT_TRUE(presented());
  call("_NativeObj_close", json{"obj"});
  // The second close finds the object already gone, so -1 is answered once and not twice.
  call("_NativeObj_close", json{"obj"});
  EXPECT_EQ(answersTo("s"), std::vector<json>{json(-1)});
  EXPECT_FALSE(presented());
  EXPECT_EQ(plugin()->traceCount(), 0u);
  EXPECT_EQ(plugin()->nativeObjectCount(), 0u);
}

TEST_F(ZPNativeUITest, EmptySheetShowsNothing) {
  // None of these gives the sheet anything to show: no keys, options that are not an object, and a
  // lone button without a title.
  for (const json& options : {json::object(), json("x"), json{{"buttons", {{{"style", "destructive"}}}}}}) {
    call("actionSheet", json{nullptr, {options, "s", "obj"}});
    EXPECT_FALSE(presented()) << options;
  }
  // Without the cancel key there is no cancel button.
  call("actionSheet", json{nullptr, {{{"title", "T"}}, "t", "obj"}});
  EXPECT_TRUE(shownActions().empty());
  EXPECT_TRUE(answersTo("s").empty());
}

TEST_F(ZPNativeUITest, OnATabletTheSheetIsAPopoverAtThePageRect) {
  auto profile = Device::current().profile();
  profile.idiom = 1;
  // The idiom must be set before the sheet is made, since it decides whether the sheet gets a
  // popover position.
  Device::current().setProfile(profile);
  call("actionSheet", json{nullptr, {{{"title", "T"}, {"popover", {{"left", 10}, {"top", 20}, {"width", 30}, {"height", 40}}}}, "s"}});
  auto popover = shownAlert()->popoverPresentationController();
  EXPECT_EQ(popover->sourceRect(), (CGRect{10, 20, 30, 40}));
  EXPECT_EQ(popover->permittedArrowDirections(), 15u);
}

TEST_F(ZPNativeUITest, ClosingThePageTakesDialogsDownUnanswered) {
  call("actionSheet", json{nullptr, {{{"title", "T"}, {"cancel", "No"}}, "s", "obj"}});
  ASSERT_TRUE(presented());
  app()->closeFrame("p1");
  // Closing the page takes effect through queued work, so the queue is run first and the dismissal
  // is then given its time.
  runUntilIdle();
  advance(0.35);
  EXPECT_FALSE(presented());
  EXPECT_TRUE(answersTo("s").empty());

  call("confirm", json{nullptr, {"Sure?", "c", {{"verticalAlign", "bottom"}}}});
  // Two dialogs are requested before the page closes, and neither may remain on screen.
  call("prompt", json{nullptr, {"Name?", "p"}});
  ASSERT_TRUE(presented());
  app()->closeFrame("p1");
  runUntilIdle();
  advance(0.35);
  EXPECT_FALSE(presented());
  EXPECT_TRUE(answersTo("c").empty());
}

// Checks the conversion from a button's place on an older sheet, where the destructive button is
// moved to the front, to the number the page expects. Page buttons count from 1 in page order and
// cancel is 0.
TEST(ZPNativeUILegacySheet, IndexArithmetic) {
  struct Case {
    // An index of -1 means that the sheet has no such button. In the first row the tap is at sheet
    // index 0, which is B; B is second on the page, so the answer is 2. In the second row index 1
    // is A, pushed back one place by B, and answers 1. C keeps its place at index 2 and answers 3.
    int64_t sheetIndex, destructiveSheetIndex, cancelSheetIndex, count, d, answer;
  };
  // Page buttons A, B (destructive), C: the sheet shows B, A, C, Cancel.
  const std::vector<Case> cases = {
      {0, 0, 3, 4, 1, 2}, {1, 0, 3, 4, 1, 1}, {2, 0, 3, 4, 1, 3}, {3, 0, 3, 4, 1, 0},
      // No destructive button: A, B, Cancel.
      {0, -1, 2, 3, 0, 1}, {1, -1, 2, 3, 0, 2}, {2, -1, 2, 3, 0, 0},
      // Destructive first on the page, no cancel: B(d), A.
      {0, 0, -1, 2, 0, 1}, {1, 0, -1, 2, 0, 2},
      // A cancel that is not the last button (first), no destructive: Cancel, A, B.
      {0, -1, 0, 3, 0, 0}, {1, -1, 0, 3, 0, 1}, {2, -1, 0, 3, 0, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZPNativeUI::legacySheetAnswer(c.sheetIndex, c.destructiveSheetIndex, c.cancelSheetIndex, c.count, c.d),
              c.answer)
        << c.sheetIndex << " d" << c.destructiveSheetIndex << " c" << c.cancelSheetIndex;
}

TEST_F(ZPNativeUITest, ASnapshotShowsTheCardAtTheBottom) {
  call("confirm", json{nullptr, {"Sure?", "c", {{"verticalAlign", "bottom"}}}});
  auto core = std::dynamic_pointer_cast<H5CoreAlertViewController>(presented());
  ASSERT_TRUE(core);
  auto card = core->card()->frame();
  EXPECT_GT(card.origin.y, window->bounds().size.height / 2);
  auto shot = UIViewRenderer::renderScreen(1);
  // This point lies near the card's top edge, where the card is almost white. The point taken 20
  // above the card must be clearly darker, which shows that the card ends where its frame says.
  auto inside = shot->pixelAt(int(card.origin.x + 30), int(card.origin.y + 4));
  EXPECT_NEAR(inside[0], 247, 2);
  auto above = shot->pixelAt(int(card.origin.x + 30), int(card.origin.y - 20));
  EXPECT_LT(above[0], 200);
}

namespace {
class ZPNativeUILegacyTest : public ZPNativeUITest {
 protected:
  void SetUp() override {
    // The engine is set up first and the older version applied afterwards, before a test opens its
    // dialog.
    ZPNativeUITest::SetUp();
    auto profile = Device::current().profile();
    profile.systemVersion = "7.1";  // ordinal 2
    Device::current().setProfile(profile);
  }
};
}  // namespace

TEST_F(ZPNativeUILegacyTest, SheetPutsTheDestructiveButtonFirstAndAnswersPagePositions) {
  json options = {{"title", "Pick"},
                  {"cancel", "Back"},
                  {"buttons", {{{"title", "A"}}, {{"title", "B"}, {"style", "destructive"}}, {{"title", "C"}}}}};
  // Taps follow the order on the sheet, while the answers follow the page: B is shown first but is
  // the page's second button, so it answers 2.
  const std::vector<std::pair<std::string, int64_t>> taps = {{"B", 2}, {"A", 1}, {"C", 3}, {"Back", 0}};
  int n = 0;
  for (const auto& [title, answer] : taps) {
    const std::string cb = "s" + std::to_string(n++);
    call("actionSheet", json{nullptr, {options, cb, "obj"}});
    EXPECT_EQ(shownActions(), (std::vector<std::pair<std::string, UIAlertActionStyle>>{
                                  {"B", UIAlertActionStyle::Destructive},
                                  {"A", UIAlertActionStyle::Default},
                                  {"C", UIAlertActionStyle::Default},
                                  {"Back", UIAlertActionStyle::Cancel}}));
    ASSERT_TRUE(tap(title));
    EXPECT_EQ(answersTo(cb), std::vector<json>{json(answer)}) << title;
    EXPECT_EQ(plugin()->traceCount(), 0u);
    EXPECT_EQ(plugin()->nativeObjectCount(), 0u);
  }
  call("actionSheet", json{nullptr, {options, "closed", "obj"}});
  // A close without a tap answers -1 here as well, the same as on newer systems.
  call("_NativeObj_close", json{"obj"});
  EXPECT_EQ(answersTo("closed"), std::vector<json>{json(-1)});
  EXPECT_FALSE(presented());
}

TEST_F(ZPNativeUILegacyTest, PromptAnswersTheTypedText) {
  call("prompt", json{nullptr, {"Name?", "p", "Who", "your name"}});
  ASSERT_TRUE(shownAlert());
  ASSERT_TRUE(tap("your name"));
  Device::current().keyboard().type("Bo");
  ASSERT_TRUE(tap("OK"));
  EXPECT_EQ(answersTo("p"), std::vector<json>{json({{"message", "Bo"}, {"index", 0}})});
  EXPECT_EQ(plugin()->traceCount(), 0u);
}

TEST_F(ZPNativeUILegacyTest, ClosingThePageTakesLegacyDialogsDown) {
  call("actionSheet", json{nullptr, {{{"title", "T"}, {"cancel", "No"}}, "s", "obj"}});
  ASSERT_TRUE(presented());
  app()->closeFrame("p1");
  runUntilIdle();
  advance(0.35);
  EXPECT_FALSE(presented());
  EXPECT_TRUE(answersTo("s").empty());
}
