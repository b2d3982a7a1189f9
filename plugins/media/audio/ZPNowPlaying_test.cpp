/*
 * Drives audio players through page calls and simulated remote-control presses, then checks the
 * metadata shown, the events that reach the page and how many command targets stay registered. The
 * tests drain the queues with runUntilIdle after creating players, because targets and first
 * metadata are set up in a block on the main queue. The information center and the command center
 * are shared by all players, so the last test uses two players at once to tell apart what belongs
 * to one player and what to all.
 */
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/media/MPRemoteCommandCenter.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "plugins/media/audio/PlayerTestFixture.h"

using nlohmann::json;
using Events = std::vector<std::string>;

namespace {

class ZPNowPlayingTest : public PlayerTestFixture {
 protected:
  json shown() const { return RemoteControl::current().nowPlaying(); }
  // A handler may queue work on the main queue, so the press drains it before the caller looks at
  // the result.
  void press(const std::string& command) {
    RemoteControl::current().press(command);
    runUntilIdle();
  }
};

TEST_F(ZPNowPlayingTest, ShowsMetadataDurationElapsedTimeAndTheRealRate) {
  create("n", {{"src", "_www/tone.mp3"},
               {"backgroundControl", true},
               {"title", "Night"},
               {"singer", "Choir"},
               {"epname", "Episode 3"},
               {"playbackRate", 1.5},
               {"coverImgUrl", "_www/cover.png"}});
  runUntilIdle();
  player("play", {"n", "cb"});
  // The two steps are separate so that the delayed block sets the rate to 1.5 first and the
  // remaining 0.4 s then plays at that rate.
  advance(0.1);  // the rate is applied 0.1 s after play
  advance(0.4);
  // The seek pins the position to 1 s, which lets the elapsed time be compared exactly instead of
  // depending on how far playback got.
  player("seekTo", {"n", 1});
  runUntilIdle();
  auto info = MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->title, "Night");
  EXPECT_EQ(info->artist, "Choir");
  EXPECT_EQ(info->albumTitle, "Episode 3");
  ASSERT_TRUE(info->artwork);
  EXPECT_EQ(info->artwork->width, 3);
  EXPECT_EQ(info->artwork->height, 2);
  EXPECT_NEAR(*info->playbackDuration, 2.0, 0.1);
  EXPECT_NEAR(*info->elapsedPlaybackTime, 1.0, 1e-9);
  EXPECT_EQ(*info->playbackRate, 1.5);
  // The lock screen shows the same.
  EXPECT_EQ(shown()["title"], "Night");
  EXPECT_EQ(shown()["playbackRate"], 1.5);

  player("pause", {"n"});
  // The optional itself is compared with 0.0, so a missing rate would fail here too.
  EXPECT_EQ(MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo()->playbackRate, 0.0);
}

TEST_F(ZPNowPlayingTest, AMissingLocalCoverStillShowsTheTitle) {
  create("c", {{"src", "_www/tone.mp3"}, {"backgroundControl", true}, {"title", "Only title"},
               {"coverImgUrl", "_www/none.png"}});
  runUntilIdle();
  EXPECT_EQ(shown()["title"], "Only title");
  EXPECT_FALSE(shown().contains("artwork"));
}

TEST_F(ZPNowPlayingTest, ARemoteCoverIsDownloadedIntoTheArtwork) {
  std::ifstream in(www_ + "/cover.png", std::ios::binary);
  const std::string png(std::istreambuf_iterator<char>(in), {});
  // The handler below holds png by reference. The server is declared after png and so is destroyed
  // before it.
  LoopbackHTTPServer http;
  http.server().Get("/cover.png", [&](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
  http.start();
  const std::string base = http.url("");
  create("h", {{"src", "_www/tone.mp3"}, {"backgroundControl", true}, {"title", "Remote"},
               {"coverImgUrl", base + "/cover.png"}});
  runUntilIdle();
  // Comparing the whole object also proves that nothing but the size is shown for the artwork.
  EXPECT_EQ(shown()["artwork"], json({{"width", 3}, {"height", 2}}));
  // A cover that does not load leaves the artwork out, not the rest.
  player("setStyles", {"h", {{"src", "_www/broken.mp3"}, {"title", "Gone"}, {"coverImgUrl", base + "/none.png"}}});
  // The server has no handler for none.png. The cover of the first styling must not survive into
  // the new information.
  runUntilIdle();
  EXPECT_EQ(shown()["title"], "Gone");
  EXPECT_FALSE(shown().contains("artwork"));
}

TEST_F(ZPNowPlayingTest, RemoteCommandsReachThePlayerAndItsPage) {
  create("r", {{"src", "_www/tone.mp3"}, {"backgroundControl", true}, {"title", "T"}});
  runUntilIdle();
  // Drops the events from creation, so that the list compared at the end holds the six presses and
  // nothing else.
  takeEvents();
  press("play");
  EXPECT_EQ(sync("getPaused", {"r"}), "false");
  press("pause");
  EXPECT_EQ(sync("getPaused", {"r"}), "true");
  press("nextTrack");
  press("previousTrack");
  // Next and previous leave the play state alone, so the earlier pause still decides that this
  // toggle plays.
  press("togglePlayPause");  // paused: plays
  EXPECT_EQ(sync("getPaused", {"r"}), "false");
  press("togglePlayPause");  // playing: pauses
  EXPECT_EQ(takeEvents(), (Events{"r:play", "r:pause", "r:next", "r:prev", "r:play", "r:pause"}));
}

TEST_F(ZPNowPlayingTest, AfterTheContextGoesAwayACommandReachesNothing) {
  create("x", {{"src", "_www/tone.mp3"}, {"backgroundControl", true}});
  create("y", {{"src", "_www/tone.mp3"}, {"backgroundControl", true}});
  runUntilIdle();
  auto& center = MPRemoteCommandCenter::sharedCommandCenter();
  EXPECT_EQ(center.nextTrackCommand().targetCount(), 2u);
  player("close", {"x"});
  // Closing x empties the shared information although y still lives, while only x's own target is
  // removed.
  EXPECT_TRUE(MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo() == std::nullopt);
  EXPECT_EQ(center.nextTrackCommand().targetCount(), 1u);
  // Styling with background control off clears the information only: the targets stay, and
  // a command still reaches the player without showing anything again.
  player("setStyles", {"y", {{"backgroundControl", false}}});
  EXPECT_TRUE(shown().is_null());
  EXPECT_EQ(center.playCommand().targetCount(), 1u);
  takeEvents();
  press("nextTrack");
  EXPECT_EQ(takeEvents(), Events{"y:next"});
  EXPECT_TRUE(shown().is_null());
  // Switched on again, it registers once, not twice.
  player("setStyles", {"y", {{"backgroundControl", true}}});
  runUntilIdle();
  // The old target of y was still registered when the set-up ran again; it is removed before the
  // new one is added, which keeps the count at 1.
  EXPECT_EQ(center.nextTrackCommand().targetCount(), 1u);
  EXPECT_FALSE(shown().is_null());
  player("close", {"y"});
  EXPECT_EQ(center.playCommand().targetCount(), 0u);
  takeEvents();
  press("nextTrack");
  press("play");
  EXPECT_EQ(takeEvents(), Events{});

  // Replacing a player under its id destroys the first; its targets go with it.
  create("z", {{"src", "_www/tone.mp3"}, {"backgroundControl", true}});
  runUntilIdle();
  // This second player has no background control and registers nothing, so a count of 0 shows that
  // the first player's targets are gone.
  create("z", {{"src", "_www/tone.mp3"}});
  runUntilIdle();
  EXPECT_EQ(center.pauseCommand().targetCount(), 0u);
  EXPECT_TRUE(shown().is_null());
}

}  // namespace
