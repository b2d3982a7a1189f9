/*
 * Drives the picker through a simulated user and compares the delegate's call log, a string such
 * as "many:<url>;", with the expected one. Each test first sets the answer in DocumentPicks, then
 * calls pick(), which shows a picker, drains the main queue and returns the log. DocumentPicks is
 * process-wide state, so SetUp resets it before each test.
 */
#include "platform/ui/UIDocumentPickerViewController.h"

#include <gtest/gtest.h>

#include "platform/device/DocumentPicks.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
// Records what the picker told it; answers the multi-document form only when asked to.
class RecordingDelegate : public UIDocumentPickerDelegate {
 public:
  explicit RecordingDelegate(bool handlesMany) : handlesMany_(handlesMany) {}
  std::optional<Done> documentPicker(UIDocumentPickerViewController&, const std::vector<std::string>& urls) override {
    // Returning nullopt reports the list form as not implemented, which makes the picker fall back
    // to the single-URL form.
    if (!handlesMany_) return std::nullopt;
    for (const auto& url : urls) log += "many:" + url + ";";
    return done;
  }
  std::optional<Done> documentPicker(UIDocumentPickerViewController&, const std::string& url) override {
    log += "one:" + url + ";";
    return done;
  }
  std::optional<Done> documentPickerWasCancelled(UIDocumentPickerViewController&) override {
    log += "cancel;";
    return done;
  }
  std::string log;

 private:
  bool handlesMany_;
};

class UIDocumentPickerTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    DocumentPicks::current().reset();
  }
  void TearDown() override {
    window_.reset();
    MainQueueFixture::TearDown();
  }
  // Presents over `presenter` (none, off screen, or the root of a window) and lets the user answer.
  std::string pick(bool multiple, bool handlesMany, const std::shared_ptr<UIViewController>& presenter = nullptr) {
    // The picker holds its delegate weakly, so this local has to stay alive until the queue has
    // drained.
    auto delegate = std::make_shared<RecordingDelegate>(handlesMany);
    auto picker = std::make_shared<UIDocumentPickerViewController>(std::vector<std::string>{"public.data"},
                                                                   UIDocumentPickerMode::Open);
    picker->setAllowsMultipleSelection(multiple);
    picker->setDelegate(delegate);
    picker->presentFrom(presenter);
    EXPECT_TRUE(picker->isShown());
    // The marker is written before the queue runs, so it precedes the answer in the log and shows
    // that the presenter really took the picker.
    if (presenter && presenter->presentedViewController() == picker) delegate->log = "presented;";
    EXPECT_TRUE(delegate->log.empty() || delegate->log == "presented;") << delegate->log;  // answers come later
    runUntilIdle();
    EXPECT_FALSE(picker->isShown());
    if (presenter) {
      EXPECT_EQ(presenter->presentedViewController(), nullptr);
    }
    return delegate->log;
  }
  std::shared_ptr<UIViewController> onScreen() {
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    auto root = std::make_shared<UIViewController>();
    window_->setRootViewController(root);
    runUntilIdle();
    return root;
  }
  std::shared_ptr<UIWindow> window_;
};
}  // namespace

// The picker treats an empty pick list like a cancel, so the delegate hears one cancel and no
// URLs.
TEST_F(UIDocumentPickerTest, UntouchedPickerIsCancelled) { EXPECT_EQ(pick(true, true), "cancel;"); }

TEST_F(UIDocumentPickerTest, PicksArriveInOrderAsFileURLs) {
  // The first pick is a plain path whose space must be escaped; the second is already a URL, and
  // its %2F must not turn into %252F.
  DocumentPicks::current().setPickedDocuments({"/p/a b.txt", "file:///p/b%2F.txt"});
  EXPECT_EQ(pick(true, true), "many:file:///p/a%20b.txt;many:file:///p/b%2F.txt;");
  // Without the list form, only the first of the two picks is delivered.
  EXPECT_EQ(pick(true, false), "one:file:///p/a%20b.txt;");
  // With multiple selection off the list is cut to one entry but still goes through the list form.
  EXPECT_EQ(pick(false, true), "many:file:///p/a%20b.txt;");
  EXPECT_EQ(DocumentPicks::current().pickersShown(), 3);
}

TEST_F(UIDocumentPickerTest, PresentedOverAControllerOnScreen) {
  DocumentPicks::current().setPickedDocuments({"/p/a.txt"});
  auto root = onScreen();
  EXPECT_EQ(pick(false, true, root), "presented;many:file:///p/a.txt;");
  // A controller outside any window cannot present, so the marker is absent and the answer comes
  // through the picker's own main-queue turn.
  EXPECT_EQ(pick(false, true, std::make_shared<UIViewController>()), "many:file:///p/a.txt;");  // off screen
}

TEST_F(UIDocumentPickerTest, CancelWins) {
  DocumentPicks::current().setPickedDocuments({"/p/a.txt"});
  // The cancel flag is tested before the URLs, so the document picked above goes unreported.
  DocumentPicks::current().setCancels();
  EXPECT_EQ(pick(true, true), "cancel;");
}
