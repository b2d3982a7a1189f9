/*
 * Tests audio players through the calls a page would make, and checks the events and callback
 * answers that come back in order. A test creates a player, sends it actions, then lets queued
 * work finish or moves the test clock by a set time, so positions can be compared exactly.
 * Collected events are taken out of the log, so each check sees just what happened since the one
 * before. Local files come from the fixture's www folder, remote ones from a loopback server in
 * this process. The audio session and the simulated audio hardware are shared objects, not owned
 * by a player.
 */
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/device/AudioHardware.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "plugins/media/audio/PlayerTestFixture.h"
#include "plugins/media/audio/TestTone.h"
#include "plugins/media/audio/VoiceConverter.h"
#include "plugins/media/audio/ZPPlayerContext.h"

using nlohmann::json;
using Events = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

class ZPAudioPlayerTest : public PlayerTestFixture {};

TEST_F(ZPAudioPlayerTest, LocalMp3PlaysPausesSeeksAndEndsOnTheClock) {
  create("a", {{"src", "_www/tone.mp3"}});
  EXPECT_EQ(sync("getDuration", {"a"}), "0.0");  // not ready yet
  runUntilIdle();
  EXPECT_EQ(takeEvents(), Events{"a:canplay"});
  // Decoded length, encoder padding included.
  EXPECT_NEAR(number("getDuration", "a"), 2.0, 0.1);

  // The play callback is not answered at the start. It comes as "cb-play 1 0" once the sound
  // reaches its end, just ahead of the "ended" event.
  player("play", {"a", "cb-play"});
  EXPECT_EQ(takeEvents(), Events{"a:play"});
  EXPECT_EQ(sync("getPaused", {"a"}), "false");
  advance(0.5);
  EXPECT_NEAR(number("getPosition", "a"), 0.5, 1e-9);
  advance(0.25);
  EXPECT_NEAR(number("getPosition", "a"), 0.75, 1e-9);

  player("pause", {"a"});
  advance(1);
  EXPECT_NEAR(number("getPosition", "a"), 0.75, 1e-9);
  EXPECT_EQ(sync("getPaused", {"a"}), "true");

  // The position goes in as text here, while other calls pass a number. The events below also hold
  // the earlier pause, since nothing was taken from the log after "a:play".
  player("seekTo", {"a", "1.5"});
  runUntilIdle();
  EXPECT_EQ(takeEvents(), (Events{"a:pause", "a:seeking", "a:seeked"}));
  EXPECT_NEAR(number("getPosition", "a"), 1.5, 1e-9);

  // From 1.5 s, 0.4 s leads to 1.9 s, still before the end at about 2.0 s, so only the play event
  // shows. Another 0.3 s makes 2.2 s, past the end, where the position goes back to 0.
  player("resume", {"a"});
  advance(0.4);
  EXPECT_EQ(takeEvents(), Events{"a:play"});
  advance(0.3);  // past the end
  EXPECT_EQ(takeEvents(), (Events{"cb-play 1 0", "a:ended"}));
  EXPECT_EQ(sync("getPaused", {"a"}), "true");
  EXPECT_NEAR(number("getPosition", "a"), 0, 1e-9);
  EXPECT_EQ(AVAudioSession::sharedInstance().category(), AVAudioSessionCategoryPlayback);
}

TEST_F(ZPAudioPlayerTest, LoopingPlayerEndsAndPlaysAgainEachTime) {
  create("l", {{"src", "_www/tone.mp3"}, {"loop", true}});
  runUntilIdle();
  player("play", {"l", "cb"});
  takeEvents();
  // Each step of 2.1 s is a little longer than the file and so crosses the end once. The callback
  // is answered again on each lap, not just the first time.
  advance(2.1);
  advance(2.1);
  EXPECT_EQ(takeEvents(), (Events{"cb 1 0", "l:ended", "l:play", "cb 1 0", "l:ended", "l:play"}));
}

TEST_F(ZPAudioPlayerTest, ErrorsCarryThePartsCodes) {
  // Never created.
  player("play", {"nobody", "cb0"});
  // Missing file: -4 at once, to play, and to an error listener added later.
  EXPECT_EQ(sync("CreatePlayer", {"m", {{"src", "_www/missing.mp3"}}}), "null");
  // This player was made by the raw CreatePlayer call, so it lacks the listeners that the create
  // helper adds. Its only error event therefore comes from the listener added on the next line,
  // after the failure.
  player("play", {"m", "cb1"});
  player("addEventListener", {"m", "error", "m:error"});
  // Undecodable file: the item fails with a media error.
  create("b", {{"src", "_www/broken.mp3"}});
  // Play is asked before the file has been examined, so the player first reports "waiting". The
  // failure then answers the play callback before it reaches the error listener.
  player("play", {"b", "cb2"});
  runUntilIdle();
  auto events = takeEvents();
  // Stops the test here on a wrong count, because the indexes below would read past the end of the
  // list.
  ASSERT_EQ(events.size(), 6u) << json(events).dump();
  EXPECT_EQ(events[0], "cb0 2 {\"code\":-99,\"message\":\"Unknown error\"}");
  EXPECT_EQ(events[1], "cb1 2 {\"code\":-4,\"message\":\"The file does not exist\"}");
  EXPECT_EQ(events[2], "m:error -4");
  EXPECT_EQ(events[3], "b:waiting");
  EXPECT_EQ(events[4], "cb2 2 {\"code\":-5,\"message\":\"The media cannot be played\"}");
  EXPECT_EQ(events[5], "b:error -5");
}

TEST_F(ZPAudioPlayerTest, AmrSourcePlaysThroughATemporaryWav) {
  TempDir scratch;
  const std::string wav = scratch.file("voice.wav");
  {
    std::FILE* f = std::fopen(wav.c_str(), "wb");
    const std::string bytes = testtone::wavBytes(testtone::sine(440, 8000, 1, 1.0), 8000, 1);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffered bytes, so the converter below reads a complete WAV.
    std::fclose(f);
  }
  // The upper-case extension checks that AMR is recognised whatever the case of its letters.
  ASSERT_TRUE(VoiceConverter::wavToAmr(wav, www_ + "/voice.AMR"));
  create("v", {{"src", "_www/voice.AMR"}, {"autoplay", true}});
  runUntilIdle();
  EXPECT_EQ(takeEvents(), (Events{"v:canplay", "v:play"}));
  // AMR stores sound in frames of 20 ms, so one frame of padding still fits the tolerance of 0.03
  // s.
  EXPECT_NEAR(number("getDuration", "v"), 1.0, 0.03);
  bool converted = false;
  // The temporary file's exact name is left open: a match is any .wav whose name starts with that
  // of the source, as rfind with position 0 tests for a prefix.
  for (const auto& entry : fs::directory_iterator(JLPathUtil::runtimeTmpPath()))
    converted |= entry.path().filename().string().rfind("voice", 0) == 0 && entry.path().extension() == ".wav";
  EXPECT_TRUE(converted);

  // Closed while converting: the conversion's end is the error -5, and nothing plays.
  create("w", {{"src", "_www/voice.AMR"}, {"autoplay", true}});
  player("close", {"w"});
  runUntilIdle();
  EXPECT_EQ(takeEvents(), Events{"w:error -5"});
}

// Serves tone.mp3 in two halves; the second waits until the test opens the gate.
class SlowServer {
 public:
  explicit SlowServer(std::string body) : body_(std::move(body)) {
    // The handler keeps a pointer to this object, so the server must stay at one address while it
    // runs. The route is added before start, so the first request already finds it.
    http_.server().Get("/tone.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(body_.size(), "audio/mpeg", [this](size_t offset, size_t, httplib::DataSink& sink) {
        // The provider is called again with the new offset until the announced size has been sent.
        // For a body of 1001 bytes the first call writes 500, and the second starts at offset 500,
        // waits at the gate and writes the other 501.
        const size_t half = body_.size() / 2;
        if (offset == 0) return sink.write(body_.data(), half);
        http_.waitAtGate();
        return sink.write(body_.data() + offset, body_.size() - offset);
      });
    });
    http_.start();
  }
  void open() { http_.openGate(); }
  std::string url(const std::string& path) const { return http_.url(path); }

 private:
  const std::string body_;
  LoopbackHTTPServer http_;  // last: stops (and opens the gate) before the body goes
};

TEST_F(ZPAudioPlayerTest, RemoteSourceOnASlowServerWaitsThenPlays) {
  std::ifstream in(www_ + "/tone.mp3", std::ios::binary);
  SlowServer server(std::string(std::istreambuf_iterator<char>(in), {}));
  create("r", {{"src", server.url("/tone.mp3")}});
  player("play", {"r", "cb"});
  EXPECT_EQ(sync("getPaused", {"r"}), "false");  // play is asked; time waits for the data
  EXPECT_EQ(sync("getPosition", {"r"}), "0.0");
  // Half of the file has come; the rest waits until the server lets it go.
  server.open();
  // There is no runUntilIdle before this check: takeEvents itself lets pending work finish before
  // it returns the log.
  EXPECT_EQ(takeEvents(), (Events{"r:waiting", "r:canplay", "r:play"}));
  EXPECT_NEAR(number("getBuffered", "r"), 2.0, 0.1);
  advance(1);
  EXPECT_NEAR(number("getPosition", "r"), 1.0, 1e-9);

  // SlowServer has a route for /tone.mp3 alone, so this request fails. A failed download gives -6,
  // unlike the -4 of a missing local file.
  create("n", {{"src", server.url("/missing.mp3")}, {"autoplay", true}});
  runUntilIdle();
  EXPECT_EQ(takeEvents(), Events{"n:error -6"});
}

TEST_F(ZPAudioPlayerTest, DeviceInterruptionsAndLostRoutesPauseEveryPlayer) {
  create("a", {{"src", "_www/tone.mp3"}, {"autoplay", true}});
  create("b", {{"src", "_www/tone.mp3"}, {"autoplay", true}});
  runUntilIdle();
  EXPECT_EQ(takeEvents(), (Events{"a:canplay", "a:play", "b:canplay", "b:play"}));
  AudioHardware::current().interrupt(1);
  runUntilIdle();
  EXPECT_EQ(takeEvents(), (Events{"a:pause", "b:pause"}));
  EXPECT_EQ(sync("getPaused", {"a"}) + sync("getPaused", {"b"}), "truetrue");

  // Only "a" resumes, so when the route is lost below one player is playing and the other is
  // already paused.
  player("resume", {"a"});
  AudioHardware::current().interrupt(0);        // ended: nothing resumes or pauses
  AudioHardware::current().changeRoute(1);      // a new device: nothing
  runUntilIdle();
  EXPECT_EQ(takeEvents(), Events{"a:play"});
  AudioHardware::current().changeRoute(2);      // headphones unplugged
  runUntilIdle();
  EXPECT_EQ(takeEvents(), Events{"a:pause"});   // b's second pause in a row is dropped
}

TEST_F(ZPAudioPlayerTest, RouteOverrideAndCategoriesAreRecorded) {
  create("a", {{"src", "_www/tone.mp3"}});
  auto& session = AVAudioSession::sharedInstance();
  player("setRoute", {"a", 1});
  EXPECT_EQ(session.overrideAudioRoute(), kAudioSessionOverrideAudioRoute_None);
  player("setRoute", {"a", "2"});
  EXPECT_EQ(session.overrideAudioRoute(), kAudioSessionOverrideAudioRoute_Speaker);
  // Going back from the speaker shows that "1" really clears the override. The first check could
  // not tell, as no override had been set before it.
  player("setRoute", {"a", "1"});
  EXPECT_EQ(session.overrideAudioRoute(), kAudioSessionOverrideAudioRoute_None);

  // The order of the cases matters, since each starts from the category the last one left. Null
  // sets Playback between two Ambient cases, so "ambient" has a change to make, and the unknown
  // name comes last to show that Ambient stays.
  struct Case {
    json category;
    std::string expected;
  } cases[] = {{"Ambient", AVAudioSessionCategoryAmbient},
               {"SOLOAMBIENT", AVAudioSessionCategorySoloAmbient},
               {nullptr, AVAudioSessionCategoryPlayback},
               {"ambient", AVAudioSessionCategoryAmbient},
               {"karaoke", AVAudioSessionCategoryAmbient}};  // unknown: unchanged
  for (const auto& c : cases) {
    player("setSessionCategory", {"ignored", c.category});
    EXPECT_EQ(session.category(), c.expected) << c.category;
  }
}

TEST_F(ZPAudioPlayerTest, GettersReportStylesAndDefaults) {
  create("s", {{"src", "_www/tone.mp3"}, {"volume", 0.5}, {"startTime", 1}, {"title", "Song"}});
  EXPECT_EQ(sync("getPaused", {"nobody"}), "true");
  EXPECT_EQ(sync("getVolume", {"nobody"}), "1.0");
  EXPECT_EQ(sync("getStyles", {"nobody"}), "undefined");
  EXPECT_EQ(sync("getStyles", {"s", "title"}), "\"Song\"");
  EXPECT_EQ(sync("getStyles", {"s", "singer"}), "undefined");
  EXPECT_EQ(sync("getStyles", {"s", "startTime"}), "1");
  // Zero must count as a given volume and not as a missing one, which would read back as the
  // default 1.0.
  player("setStyles", {"s", {{"volume", 0}, {"loop", true}}});
  EXPECT_EQ(sync("getVolume", {"s"}), "0.0");
  EXPECT_EQ(sync("getStyles", {"s", "volume"}), "0.0");
  // Without a style name the whole set comes back as one object. New styles are merged into the
  // old, so the source and title from creation are still there.
  auto styles = json::parse(sync("getStyles", {"s"}));
  EXPECT_EQ(styles["volume"], 0);  // the real volume, not 1
  EXPECT_EQ(styles["loop"], true);
  EXPECT_EQ(styles["src"], "_www/tone.mp3");
  EXPECT_EQ(styles["title"], "Song");
  EXPECT_FALSE(styles.contains("singer"));

  // Start time: playing begins at second 1.
  runUntilIdle();
  player("play", {"s", "cb"});
  advance(0.5);
  EXPECT_NEAR(number("getPosition", "s"), 1.5, 1e-9);
  // Seeking before ready does nothing; two players' "canplay" both arrive.
  takeEvents();
  create("t", {{"src", "_www/tone.mp3"}});
  // A seek before "canplay" is dropped, not kept for later: the position is still 0.0 once the
  // player is ready.
  player("seekTo", {"t", 1});
  create("u", {{"src", "_www/tone.mp3"}});
  EXPECT_EQ(takeEvents(), (Events{"t:canplay", "u:canplay"}));
  EXPECT_EQ(sync("getPosition", {"t"}), "0.0");
}

TEST_F(ZPAudioPlayerTest, PlaybackRateMovesTimeFaster) {
  create("f", {{"src", "_www/tone.mp3"}, {"playbackRate", 1.5}, {"autoplay", true}});
  runUntilIdle();
  advance(0.1);  // the rate is applied 0.1 s after play
  advance(0.4);
  EXPECT_NEAR(number("getPosition", "f"), 0.1 + 0.4 * 1.5, 1e-9);
  // The first 0.1 s ran at normal speed and the next 0.4 s at 1.5, which makes 0.1 + 0.6 = 0.7 s.
  // The new rate holds at once for a player that is playing, so one more second adds 0.5 s and
  // gives 1.2 s.
  player("playbackRate", {"f", 0.5});
  advance(1);
  EXPECT_NEAR(number("getPosition", "f"), 0.7 + 0.5, 1e-9);
}

}  // namespace
