/*
 * Drives the bar as a user would, on a simulated device: taps and swipes go through the
 * touchscreen, the music picker is answered from the simulated library, and the outcome is read
 * back through the bar's own data source as short strings. The editor is both root view controller
 * and delegate, so it can present the picker and log what the bar reports. The library and the
 * localized strings are shared by the process, so SetUp fills them and TearDown empties them. Each
 * test begins by setting its own items.
 */
#include "editor/video/HXAudioTrackBar.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/video/HXAudioItem.h"
#include "editor/video/HXAudioTrackBarDelegate.h"
#include "editor/video/HXAudioTrackCell.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/device/Device.h"
#include "platform/device/SimulatedMusicLibrary.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
// The editing controller's part: hears OK and cancel and presents the music picker.
class Editor : public UIViewController, public HXAudioTrackBarDelegate {
 public:
  std::optional<Done> hx_audioTrackBar(HXAudioTrackBar&, const HXAudioTrackBar::Items& items) override {
    // Each entry ends in a semicolon, so one comparison of the log checks which calls came, how
    // often and in what order.
    log += "finish " + std::to_string(items.size()) + ";";
    return done;
  }
  std::optional<Done> hx_audioTrackBarDidCancel(HXAudioTrackBar&) override {
    log += "cancel;";
    return done;
  }
  std::string log;
};

// The title is also the id in the URL, so songs with different titles have different URLs.
std::shared_ptr<HXAudioItem> song(const std::string& title, bool on = true) {
  auto item = std::make_shared<HXAudioItem>();
  item->setTitle(title);
  item->setUrl("ipod-library://item/item.mp3?id=" + title);
  item->setIsEnable(on);
  return item;
}

class HXAudioTrackBarTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    VNLocalizable::load({{"user", {{"_HXME_defaultAudioItem_name", "Original sound"},
                                   {"_HXME_AudioTackTitle_prompt", "Music"}}}});
    auto& library = SimulatedMusicLibrary::current();
    library.reset();
    library.addSong({"One", "ipod-library://item/item.mp3?id=1"});
    library.addSong({"Two", "ipod-library://item/item.mp3?id=2"});
    // Has no asset URL, for the case of a picked song that cannot be used.
    library.addSong({"Locked", std::nullopt});
    window()->setRootViewController(editor);
    bar = HXAudioTrackBar::initWithFrame(window()->bounds(), [](HXAudioTrackBar& b) {
      b.setOKButtonTitle("OK");
      b.setCancelButtonTitle("Cancel");
    });
    // The bar holds its delegate weakly; the fixture's editor member keeps it alive for the whole
    // test.
    bar->setDelegate(editor);
    editor->view()->addSubview(bar);
    runUntilIdle();
  }
  void TearDown() override {
    SimulatedMusicLibrary::current().reset();
    VNLocalizable::load(nlohmann::json::object());
    UIKitFixture::TearDown();
  }

  // The add button's picker, answered by the user with these songs and dismissed.
  void pick(std::vector<std::string> titles) {
    // Stored before the tap, so the answer is ready by the time the picker opens.
    SimulatedMusicLibrary::current().setPickedTitles(std::move(titles));
    tap(*bar->addButton());
    advance(0.3);
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    EXPECT_EQ(editor->presentedViewController(), nullptr);
  }
  void tap(const UIView& view) {
    auto [x, y] = screenPointOf(view);
    Device::current().touchscreen().tap({x, y});
    runUntilIdle();
  }
  std::shared_ptr<UITableViewCell> cell(int64_t section, int64_t row) {
    // A table has cells only for rows it has laid out, so a pending layout is done before asking
    // for one.
    bar->tableView()->layoutIfNeeded();
    return bar->tableView()->cellForRowAtIndexPath({section, row});
  }
  void swipeDelete(int64_t section, int64_t row) {
    auto [x, y] = screenPointOf(*cell(section, row));
    auto& screen = Device::current().touchscreen();
    screen.drag({{x + 100, y}, {x + 60, y}, {x, y}}, 0.2);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(screen.tapTitle("Delete"));
    runUntilIdle();
    advance(0.4);  // the fade
    runUntilIdle();
  }
  // Sections as "title:on,title:off|..."; the buttons as "all enabled+selected, inverse enabled".
  std::string items() const {
    std::string out;
    auto& table = *bar->tableView();
    const auto all = bar->audioUrls();
    // Runs on across sections, because audioUrls is one flat list in table order. With the own
    // sound in section 0 and A, B in section 1, the rows take items 0, 1 and 2. More rows than
    // items makes at() throw.
    size_t next = 0;
    for (int64_t s = 0; s < bar->numberOfSectionsInTableView(table).value_or(1); ++s) {
      if (s) out += "|";
      for (int64_t r = 0; r < bar->numberOfRowsInSection(table, s); ++r) {
        const auto& item = all.at(next++);
        out += (r ? "," : "") + item->title() + (item->isEnable() ? ":on" : ":off");
      }
    }
    return out;
  }
  std::string buttons() const {
    auto all = bar->allSelectButton();
    return std::string(all->isEnabled() ? "all" : "-") + (all->isSelected() ? "+" : "") +
           (bar->inverseSelectButton()->isEnabled() ? " inverse" : " -");
  }

  std::shared_ptr<Editor> editor = std::make_shared<Editor>();
  std::shared_ptr<HXAudioTrackBar> bar;
};
}  // namespace

TEST_F(HXAudioTrackBarTest, TheFirstPickOpensASecondSectionAndEachPickAddsItsSongsOnce) {
  bar->setAudioUrls({HXAudioItem::defaultAudioItem()});
  EXPECT_EQ(items(), "Original sound:on");
  // With a single section both buttons stay disabled, whether it holds the own sound, as here, or
  // a song, as further down.
  EXPECT_EQ(buttons(), "- -");

  pick({"One", "Locked", "One", "Two"});  // no asset URL: skipped; twice in one pick: once
  EXPECT_EQ(items(), "Original sound:on|One:on,Two:on");
  EXPECT_EQ(buttons(), "all+ inverse");
  EXPECT_EQ(SimulatedMusicLibrary::current().pickersShown(), 1);

  pick({"One"});  // a later pick adds it again
  EXPECT_EQ(items(), "Original sound:on|One:on,Two:on,One:on");
  pick({});  // cancelled
  EXPECT_EQ(items(), "Original sound:on|One:on,Two:on,One:on");

  // Without the own sound the added songs are the only section until the next pick.
  bar->setAudioUrls({song("A")});
  EXPECT_EQ(items(), "A:on");
  EXPECT_EQ(buttons(), "- -");
  pick({"Two"});
  // The first section stays as it was although it holds a song: with one section, a pick opens a
  // second.
  EXPECT_EQ(items(), "A:on|Two:on");
  EXPECT_EQ(buttons(), "all+ inverse");
}

TEST_F(HXAudioTrackBarTest, SelectAllInvertAndRowTapsLeaveTheOwnSoundAlone) {
  bar->setAudioUrls({HXAudioItem::defaultAudioItem(), song("A"), song("B")});
  EXPECT_EQ(buttons(), "all+ inverse");
  tap(*bar->allSelectButton());  // every added item on: all off
  EXPECT_EQ(items(), "Original sound:on|A:off,B:off");
  EXPECT_EQ(buttons(), "all inverse");
  tap(*bar->inverseSelectButton());
  EXPECT_EQ(items(), "Original sound:on|A:on,B:on");
  EXPECT_EQ(buttons(), "all+ inverse");

  tap(*cell(1, 1));
  EXPECT_EQ(items(), "Original sound:on|A:on,B:off");
  EXPECT_EQ(buttons(), "all inverse");
  EXPECT_FALSE(cell(1, 1)->isSelected() && cell(1, 1)->selectionStyle() != UITableViewCellSelectionStyle::None);
  tap(*cell(0, 0));  // the own sound is switched by its row
  EXPECT_EQ(items(), "Original sound:off|A:on,B:off");
  // Comparing rows with each other shows that the image follows the state, without naming either
  // picture.
  EXPECT_EQ(cell(0, 0)->imageView()->image(), cell(1, 1)->imageView()->image());  // both show off
  EXPECT_NE(cell(0, 0)->imageView()->image(), cell(1, 0)->imageView()->image());
  tap(*cell(1, 1));
  // The own sound is still off here, yet the button is selected again: only the added songs count.
  EXPECT_EQ(buttons(), "all+ inverse");
}

TEST_F(HXAudioTrackBarTest, EveryRowCanBeSwipedAway) {
  bar->setAudioUrls({HXAudioItem::defaultAudioItem(), song("A", false), song("B", false)});
  EXPECT_EQ(buttons(), "all inverse");
  swipeDelete(1, 0);
  // The same path again: once A is gone, B has moved up to row 0.
  swipeDelete(1, 0);
  EXPECT_EQ(items(), "Original sound:on|");  // an empty last section counts as all on
  EXPECT_EQ(buttons(), "all+ inverse");
  swipeDelete(0, 0);
  EXPECT_TRUE(bar->audioUrls().empty());
  pick({"One"});  // two sections still: the pick goes into the last
  // The leading bar is the first section, now empty but still there.
  EXPECT_EQ(items(), "|One:on");
}

TEST_F(HXAudioTrackBarTest, OKHandsTheItemsBackAndCancelReportsIt) {
  bar->setAudioUrls({HXAudioItem::defaultAudioItem(), song("A")});
  tap(*bar->oKButton());
  tap(*bar->cancelButton());
  // Cancel is still heard after OK, so OK does not take the bar off the screen by itself.
  EXPECT_EQ(editor->log, "finish 2;cancel;");
  EXPECT_EQ(bar->cancelButton()->frame().origin.x, 8);
  EXPECT_EQ(CGRectGetMaxX(bar->oKButton()->frame()), bar->bounds().size.width - 8);
  EXPECT_EQ(bar->oKButton()->frame().origin.y, 20);  // 64 high, buttons 44 high at its bottom
}

TEST_F(HXAudioTrackBarTest, TheBarAsSeen) {
  bar->setAudioUrls({HXAudioItem::defaultAudioItem(), song("Morning walk"), song("Rain", false)});
  // The bar is laid out first, as that can change the table's size; the table then makes its rows
  // before the picture is taken.
  bar->layoutIfNeeded();
  bar->tableView()->layoutIfNeeded();
  auto shot = UIViewRenderer::renderView(*bar, 1);
  ASSERT_TRUE(shot);
  // Passes while less than 0.2 percent of the picture differs from the reference.
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/audio_track_bar.png", 8), 0.002);
}
