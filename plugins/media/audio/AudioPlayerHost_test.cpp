// Runs the app binary with page script driving players, device lines acting as the phone,
// and a slow loopback server for a remote source; checks what the pages print.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/LoopbackHTTPServer.h"
#include "platform/testing/OutsidePaths.h"
#include "platform/testing/TempDir.h"
#include "plugins/media/audio/TestTone.h"
#include "plugins/media/audio/VoiceConverter.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Page helpers: every event a player gets is logged as "id:event" ("id:error CODE").
constexpr const char* kPlayersScript = R"JS(
function act(name, args) { __vexoBridge.exec("Audio", "AudioExecMethod", [name, args]); }
function get(name, id) { return __vexoBridge.execSync("Audio", "AudioSyncExecMethod", [name, [id]]); }
function create(id, options) {
  __vexoBridge.execSync("Audio", "AudioSyncExecMethod", ["CreatePlayer", [id, options]]);
  ["canplay", "play", "pause", "stop", "ended", "waiting", "seeking", "seeked", "prev", "next", "error"]
    .forEach(function (e) {
      var cb = __vexoBridge.callbackId(function (r) {
        console.log(id + ":" + e + (e == "error" ? " " + r.message.code : ""));
      });
      act("addEventListener", [id, e, cb]);
    });
}
function play(id) {
  var cb = __vexoBridge.callbackId(function (r) {
    console.log(id + " answer " + r.status + " " + (r.status == 1 ? r.message : r.message.code));
  });
  act("play", [id, cb]);
}
)JS";

// The AMR source is made on the spot from one second of tone. Each ofstream here is a temporary
// that closes at the end of its statement, so voice.wav is complete on disk before wavToAmr opens
// it.
std::string writeBundle(const TempDir& dir) {
  const std::string bundle = dir.file("bundle");
  fs::create_directories(bundle + "/www");
  std::ofstream(bundle + "/app.json") << R"({"id": "PlayerHost", "name": "Player host"})";
  std::ofstream(bundle + "/features.json") << R"({"Audio": "ZPAudio"})";
  std::ofstream(bundle + "/www/players.js") << kPlayersScript;
  for (const char* name : {"tone.mp3", "broken.mp3"})
    fs::copy_file(std::string(VEXO_AUDIO_TESTDATA) + "/" + name, bundle + "/www/" + name);
  const std::string wav = dir.file("voice.wav");
  std::ofstream(wav, std::ios::binary) << testtone::wavBytes(testtone::sine(440, 8000, 1, 1.0), 8000, 1);
  EXPECT_TRUE(VoiceConverter::wavToAmr(wav, bundle + "/www/voice.amr"));
  return bundle;
}

// The scripts run in page p1, into which each test loads players.js first, so the helpers act,
// get, create and play are defined there.
json eval(const std::string& script) { return evalLine("p1", script); }

// What the pages logged, and the now-playing lines, in order.
Lines consoleAndNowPlaying(const std::vector<json>& printed) {
  // Error and exception lines are kept whole, so a failing script or a refused device line breaks
  // the comparison instead of passing unseen; other lines are dropped.
  Lines out;
  for (const auto& line : printed) {
    if (line.contains("console")) out.push_back(line["console"]);
    else if (line.contains("nowPlaying")) out.push_back("nowPlaying " + line["nowPlaying"].dump());
    else if (line.contains("error") || line.contains("exception")) out.push_back(line.dump());
  }
  return out;
}

// Sends the file in quarters, a little apart, as a slow network would.
class SlowServer {
 public:
  explicit SlowServer(std::string body) : body_(std::move(body)) {
    // The handlers read body_ through `this`, so the object must stay where it is while the server
    // runs.
    http_.server().Get("/tone.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(body_.size(), "audio/mpeg", [this](size_t offset, size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the server's pace, not the test's
        // Rounding up makes four writes enough: 10 bytes would go out as 3, 3, 3 and 1, with min()
        // cutting the last to what is left. At 30 ms each the file takes at least 120 ms, which
        // gives the player time to report "waiting".
        const size_t quarter = body_.size() / 4 + 1;
        return sink.write(body_.data() + offset, std::min(quarter, body_.size() - offset));
      });
    });
    http_.start();
  }
  std::string url() const { return http_.url("/tone.mp3"); }

 private:
  const std::string body_;
  LoopbackHTTPServer http_;  // last: stops before the body goes
};

// Five players share one run, so the interruption at the end meets them in different states: a has
// ended, m and b have failed, v and r are playing.
TEST(AudioPlayerHost, PlayersOnLocalAmrMissingBrokenAndRemoteSourcesAndAnInterruption) {
  TempDir dir;
  const std::string bundle = writeBundle(dir);
  std::ifstream in(bundle + "/www/tone.mp3", std::ios::binary);
  SlowServer server(std::string(std::istreambuf_iterator<char>(in), {}));
  // Player a is paused at 0.5 and moved to 1.5, and 3 s pass without moving it. Resumed, it has
  // 0.6 s left of its 2.1, so advancing 0.7 reaches the end, where the position returns to 0 and
  // the player counts as paused. Player v is advanced by 0.5 and then 0.25, which is 0.75 of its 1
  // s, so it is still playing when the interruption comes.
  const std::vector<json> calls = {
      {{"page", "p1"}, {"load", "_www/players.js"}},
      eval(R"(create("a", {src: "_www/tone.mp3"}))"),
      eval(R"(play("a"))"),
      {{"advance", 0.5}},
      eval(R"(console.log("a at " + get("getPosition", "a") + " of " + Math.round(get("getDuration", "a") * 10) / 10))"),
      eval(R"(act("pause", ["a"]); act("seekTo", ["a", 1.5]))"),
      {{"advance", 3}},
      eval(R"(console.log("a at " + get("getPosition", "a")); act("resume", ["a"]))"),
      {{"advance", 0.7}},
      eval(R"(console.log("a at " + get("getPosition", "a") + " paused " + get("getPaused", "a")))"),
      eval(R"(create("v", {src: "_www/voice.amr", autoplay: true}))"),
      {{"advance", 0.5}},
      eval(R"(console.log("v at " + get("getPosition", "v") + " of " + Math.round(get("getDuration", "v") * 10) / 10))"),
      eval(R"(create("m", {src: "_www/missing.mp3"}); play("m"))"),
      eval(R"(create("b", {src: "_www/broken.mp3"}))"),
      eval(R"(create("r", {src: ")" + server.url() + R"("}); play("r"))"),
      {{"advance", 0.25}},
      eval(R"(console.log("r at " + get("getPosition", "r")))"),
      {{"audioDevice", {{"interruption", "began"}}}},
      eval(R"(console.log("paused " + get("getPaused", "r") + " " + get("getPaused", "v")))"),
  };
  auto printed = consoleAndNowPlaying(runHostJSON(dir.file("sandbox"), calls, bundle));
  // The page's play call is answered when playback ends and not when it starts, so "a answer 1 0"
  // comes after the resume. The missing file gives -4 and the broken one -5; b reports its error
  // from being created, without a play call. The remote source sends "waiting" before "canplay",
  // which the local ones do not.
  const Lines expected = {
      "a:canplay", "a:play", "a at 0.5 of 2.1", "a:pause", "a:seeking", "a:seeked", "a at 1.5", "a:play",
      "a answer 1 0", "a:ended", "a at 0.0 paused true",
      "v:canplay", "v:play", "v at 0.5 of 1",
      "m:error -4", "m answer 2 -4",
      "b:error -5",
      "r:waiting", "r:canplay", "r:play", "r at 0.25",
      // Every player pauses, in id order; each sends "pause".
      "a:pause", "b:pause", "m:pause", "r:pause", "v:pause", "paused true true"};
  EXPECT_EQ(printed, expected) << json(printed).dump(1);
}

// Pause, play and togglePlayPause change the player's state, while nextTrack and previousTrack
// show up on the page as "next" and "prev". The toggle meets a playing player, hence the second
// "n:pause" and "paused true".
TEST(AudioPlayerHost, NowPlayingAndRemoteCommandsUntilThePlayerCloses) {
  TempDir dir;
  const std::string bundle = writeBundle(dir);
  auto press = [](const char* command) { return json{{"audioDevice", {{"press", command}}}}; };
  const json show = {{"audioDevice", {{"show", true}}}};
  const std::vector<json> calls = {
      {{"page", "p1"}, {"load", "_www/players.js"}},
      eval(R"(create("n", {src: "_www/tone.mp3", backgroundControl: true, title: "Night", singer: "Choir",
                            playbackRate: 1.5, autoplay: true}))"),
      {{"advance", 0.5}},
      show,
      press("pause"), press("play"), press("nextTrack"), press("previousTrack"), press("togglePlayPause"),
      eval(R"(console.log("paused " + get("getPaused", "n")); act("close", ["n"]))"),
      show,
      press("nextTrack"), press("play"),
      {{"audioDevice", {{"press", "rewind"}}}},
  };
  auto printed = consoleAndNowPlaying(runHostJSON(dir.file("sandbox"), calls, bundle));
  // Two events, one now-playing line, five presses, the console line, the cleared now-playing line
  // and the refusal make 11; the two presses after close add none.
  ASSERT_EQ(printed.size(), 11u) << json(printed).dump(1);
  EXPECT_EQ(printed[0], "n:canplay");
  EXPECT_EQ(printed[1], "n:play");
  // Shown once the rate was applied, 0.1 s after play.
  auto shown = json::parse(printed[2].substr(std::string("nowPlaying ").size()));
  EXPECT_EQ(shown["title"], "Night");
  EXPECT_EQ(shown["artist"], "Choir");
  EXPECT_EQ(shown["playbackRate"], 1.5);
  // The duration is that of the file at normal speed: the rate of 1.5 is reported beside it and
  // does not shorten it.
  EXPECT_NEAR(shown["playbackDuration"].get<double>(), 2.0, 0.1);
  EXPECT_NEAR(shown["elapsedPlaybackTime"].get<double>(), 0.1, 1e-9);
  EXPECT_EQ(Lines(printed.begin() + 3, printed.begin() + 9),
            (Lines{"n:pause", "n:play", "n:next", "n:prev", "n:pause", "paused true"}));
  EXPECT_EQ(printed[9], "nowPlaying null");
  // Nothing reached the closed player; a command the lock screen lacks is refused.
  EXPECT_EQ(json::parse(printed[10])["error"],
            "\"press\" is \"play\", \"pause\", \"nextTrack\", \"previousTrack\" or \"togglePlayPause\"");
}

// Turning backgroundControl off empties the now-playing info, and starting playback afterwards
// does not fill it again. Presses still reach n until it is closed, so the last nextTrack prints
// nothing.
TEST(AudioPlayerHost, BackgroundControlOffClearsTheLockScreenButKeepsItsCommands) {
  TempDir dir;
  const std::string bundle = writeBundle(dir);
  auto press = [](const char* command) { return json{{"audioDevice", {{"press", command}}}}; };
  const json show = {{"audioDevice", {{"show", true}}}};
  const std::vector<json> calls = {
      {{"page", "p1"}, {"load", "_www/players.js"}},
      eval(R"(create("n", {src: "_www/tone.mp3", backgroundControl: true, title: "Night"}))"),
      eval(R"(act("setStyles", ["n", {backgroundControl: false}]))"),
      show,
      press("nextTrack"), press("play"),
      show,
      eval(R"(act("close", ["n"]))"),
      press("nextTrack"),
  };
  auto printed = consoleAndNowPlaying(runHostJSON(dir.file("sandbox"), calls, bundle));
  EXPECT_EQ(printed, (Lines{"n:canplay", "nowPlaying null", "n:next", "n:play", "nowPlaying null"}))
      << json(printed).dump(1);
}

}  // namespace

TEST(AudioPlayerHost, SourcesPagesMayNotReadAndEndlessRemoteSourcesFail) {
  TempDir dir;
  const std::string bundle = writeBundle(dir), sandbox = dir.file("sandbox");
  // At 65536 bytes a block, the endless source passes this limit with its 16th block (15 blocks
  // are 983040 bytes), and the player reports -6.
  std::ofstream(bundle + "/settings.json") << R"({"limits": {"mediaSourceBytes": 1000000}})";
  std::ifstream in(bundle + "/www/tone.mp3", std::ios::binary);
  // The outside files hold the bytes of a playable MP3, the same ones that open from the bundle as
  // "in" below, so error -5 for these paths comes from where they lie and not from what they hold.
  OutsidePaths outside(dir.path(), sandbox, "secret.mp3", std::string(std::istreambuf_iterator<char>(in), {}));
  LoopbackHTTPServer endless;
  endless.server().Get("/endless.mp3", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("audio/mpeg", [](size_t, httplib::DataSink& sink) {
      static const std::string block(64 * 1024, '\0');
      return sink.write(block.data(), block.size());  // until the player hangs up
    });
  });
  endless.start();

  std::vector<json> calls = {{{"page", "p1"}, {"load", "_www/players.js"}}};
  Lines expected;
  const auto paths = outside.pagePaths();
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string id = "o" + std::to_string(i);
    calls.push_back(eval("create(\"" + id + "\", {src: \"" + paths[i] + "\"}); play(\"" + id + "\")"));
    // For these paths the error event comes before the answer to play. For the endless source it
    // is the other way round: play is asked while the source is still loading, and its answer
    // comes first.
    expected.insert(expected.end(), {id + ":error -5", id + " answer 2 -5"});
  }
  calls.push_back(eval(R"(create("e", {src: ")" + endless.url("/endless.mp3") + R"("}); play("e"))"));
  calls.push_back(eval(R"(create("in", {src: "_www/tone.mp3"}))"));
  expected.insert(expected.end(), {"e:waiting", "e answer 2 -6", "e:error -6", "in:canplay"});
  EXPECT_EQ(consoleAndNowPlaying(runHostJSON(sandbox, calls, bundle)), expected);
}
