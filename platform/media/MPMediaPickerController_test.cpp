/*
 * Runs the music picker against the simulated library: each test fills the library and scripts the
 * user's answer, presents a picker from a host controller in a window, and compares the text the
 * host logs as the picker's delegate. The library is one shared object, so it is reset both before
 * and after each test to keep scripted picks from leaking. The answer and the dismissal come on
 * later main-queue turns, so pick() has to move time on and drain the queue before it reads the
 * log.
 */
#include "platform/media/MPMediaPickerController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/device/MusicLibraryHostControl.h"
#include "platform/device/SimulatedMusicLibrary.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
// Dismisses the picker as the audio track bar does, and notes what it heard.
class PickerHost : public UIViewController, public MPMediaPickerControllerDelegate {
 public:
  std::optional<Done> mediaPicker(MPMediaPickerController& picker, const MPMediaItemCollection& picked) override {
    // One "title=url;" entry per item, with "none" for a song that has no asset URL, so order,
    // repeats and missing URLs all show in a single string.
    for (const auto& item : picked.items) log += item.title + "=" + item.assetURL.value_or("none") + ";";
    picker.dismissViewControllerAnimated(true);
    return done;
  }
  std::optional<Done> mediaPickerDidCancel(MPMediaPickerController& picker) override {
    log += "cancel;";
    picker.dismissViewControllerAnimated(true);
    return done;
  }
  std::string log;
};

class MPMediaPickerControllerTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    auto& library = SimulatedMusicLibrary::current();
    library.reset();
    library.addSong({"One", "ipod-library://item/item.mp3?id=1"});
    // Has no asset URL, so a test can check that such a song is still handed over when picked.
    library.addSong({"Locked", std::nullopt});
    library.addSong({"Two", "ipod-library://item/item.mp3?id=2"});
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    host_ = std::make_shared<PickerHost>();
    window_->setRootViewController(host_);
    runUntilIdle();
  }
  void TearDown() override {
    host_.reset();
    window_.reset();
    SimulatedMusicLibrary::current().reset();
    MainQueueFixture::TearDown();
  }
  // Presents a picker from the host, lets the user answer and the dismissal end.
  std::string pick(bool multiple) {
    auto picker = std::make_shared<MPMediaPickerController>(MPMediaTypeAnyAudio);
    picker->setAllowsPickingMultipleItems(multiple);
    // The picker keeps only a weak reference. The cast pointer shares ownership with host_, so the
    // delegate stays reachable after this temporary is gone.
    picker->setDelegate(std::static_pointer_cast<MPMediaPickerControllerDelegate>(host_));
    // A test may call pick() several times; each result must hold that picker's answer alone.
    host_->log.clear();
    host_->presentViewController(picker, true);
    // The first advance covers the presentation and the answer, the second the animated dismissal
    // that the delegate starts on hearing it.
    advance(0.3);
    runUntilIdle();
    EXPECT_FALSE(host_->log.empty());
    advance(0.3);
    runUntilIdle();
    EXPECT_EQ(host_->presentedViewController(), nullptr);
    return host_->log;
  }
  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<PickerHost> host_;
};
}  // namespace

TEST_F(MPMediaPickerControllerTest, UntouchedPickerIsCancelled) {
  // No picks were scripted after the reset, so the answer is a cancel although the library holds
  // three songs.
  EXPECT_EQ(pick(true), "cancel;");
  EXPECT_EQ(SimulatedMusicLibrary::current().pickersShown(), 1);
}

TEST_F(MPMediaPickerControllerTest, PicksComeInOrderWithTheirAssetURLs) {
  // Picks follow the scripted order rather than the library's, a repeated title is returned twice,
  // and a title that matches no song is left out.
  SimulatedMusicLibrary::current().setPickedTitles({"Two", "Locked", "Two", "Missing"});
  EXPECT_EQ(pick(true), "Two=ipod-library://item/item.mp3?id=2;Locked=none;Two=ipod-library://item/item.mp3?id=2;");
  EXPECT_EQ(pick(false), "Two=ipod-library://item/item.mp3?id=2;");  // one item without multiple picks
  SimulatedMusicLibrary::current().setPickedTitles({"Missing"});
  EXPECT_EQ(pick(true), "cancel;");  // nothing picked
}

TEST_F(MPMediaPickerControllerTest, TheHostLineFillsTheLibraryAndAnswersThePicker) {
  auto& library = SimulatedMusicLibrary::current();
  // Drops the three songs from SetUp, so the count of 2 at the end covers only what the host line
  // added.
  library.reset();
  const auto serve = [](const char* line) { return MusicLibraryHostControl::serve(nlohmann::json::parse(line)); };
  EXPECT_FALSE(serve(R"({"music": {"add": [{"title": "Song", "url": "file:///m/song.m4a"}, {"title": "Bare"}]}})").error.has_value());
  EXPECT_FALSE(serve(R"({"music": {"pick": ["Bare", "Song"]}})").error.has_value());
  EXPECT_EQ(pick(true), "Bare=none;Song=file:///m/song.m4a;");
  // Overrides the picks scripted just before, so the same picker call now ends in a cancel.
  EXPECT_FALSE(serve(R"({"music": {"cancel": true}})").error.has_value());
  EXPECT_EQ(pick(true), "cancel;");
  // Refused in turn: a value that is not an object, a song without a title, a URL that is not a
  // string, a pick that is not a string, and an object with no command.
  for (const char* bad : {R"({"music": 1})", R"({"music": {"add": [{"url": "x"}]}})", R"({"music": {"add": [{"title": "A", "url": 3}]}})",
                          R"({"music": {"pick": [1]}})", R"({"music": {}})"})
    EXPECT_TRUE(serve(bad).error.has_value()) << bad;
  EXPECT_EQ(library.songs().size(), 2u);  // a bad line adds nothing
}
