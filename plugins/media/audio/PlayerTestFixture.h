#pragma once
// Test fixture for the players: a running engine with the audio feature, the fixtures of
// testdata/ in the page folder ("_www/"), and the events each player's listeners got, as
// "id:event" texts in order. Tests only; the test's thread is the main thread.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/device/RemoteControl.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/MPNowPlayingInfoCenter.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/media/audio/ZPAudio.h"

class PlayerTestFixture : public PluginEngineFixture {
 protected:
  static constexpr const char* kEvents[] = {"canplay", "play",   "pause",  "stop", "ended", "waiting",
                                            "seeking", "seeked", "prev",   "next", "error"};

  void SetUp() override {
    PluginEngineFixture::SetUp();
    registerZPAudio(ClassTable::shared());
    MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::nullopt);
    ASSERT_TRUE(startEngineWithFeatures({{"Audio", "ZPAudio"}}));
    www_ = bundlePath() + "/www";
    std::filesystem::create_directories(www_);
    for (const char* name : {"tone.mp3", "broken.mp3", "cover.png"})
      std::filesystem::copy_file(std::string(VEXO_AUDIO_TESTDATA) + "/" + name, www_ + "/" + name);
  }
  void TearDown() override {
    MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::nullopt);
    PluginEngineFixture::TearDown();
  }

  void player(const std::string& sub, nlohmann::json inner) {
    auto answer = pageCallFrom("p1", "Audio", "AudioExecMethod", nlohmann::json::array({sub, std::move(inner)}));
    ASSERT_FALSE(answer.error) << *answer.error;
  }
  std::string sync(const std::string& sub, nlohmann::json inner) {
    auto answer = pageCallFrom("p1", "Audio", "AudioSyncExecMethod", nlohmann::json::array({sub, std::move(inner)}), true);
    return answer.syncText ? *answer.syncText : "(none)";
  }
  double number(const std::string& sub, const std::string& id) { return std::stod(sync(sub, {id})); }
  // Creates a player listening to every event; callback ids are "id:event".
  void create(const std::string& id, nlohmann::json options) {
    EXPECT_EQ(sync("CreatePlayer", {id, std::move(options)}), "null");
    for (const char* event : kEvents) player("addEventListener", {id, event, id + ":" + event});
  }
  // Events and other answers since the last call: "id:event" for events ("id:error -4"),
  // "callback status message" for the rest.
  std::vector<std::string> takeEvents() {
    runUntilIdle();  // answers reach the page through the main queue
    std::vector<std::string> out;
    for (size_t i = taken_; i < answers().size(); ++i) {
      const auto& a = answers()[i];
      auto result = QLRPluginResult::fromJSONString(a.resultJSON);
      const bool isEvent = a.callbackId.find(':') != std::string::npos;
      std::string line = a.callbackId;
      if (isEvent && a.callbackId.ends_with(":error")) line += " " + result->message()["code"].dump();
      if (!isEvent) line += " " + std::to_string(result->status()) + " " + result->message().dump();
      out.push_back(line);
    }
    taken_ = answers().size();
    return out;
  }

  std::string www_;
  size_t taken_ = 0;
};
