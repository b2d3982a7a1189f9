// Runs the app binary on call files with a fed microphone and checks what the pages get.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"
#include "plugins/media/audio/TestDecode.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {
// A bundle of its own: the audio feature, the help link, and the recording module when packaged.
std::string writeBundle(const TempDir& dir, bool packaged) {
  const std::string bundle = dir.file("bundle");
  // Opening an ofstream makes no folders, so the bundle folder has to exist before the JSON files
  // are written. An existing folder is accepted and its files are overwritten, which lets one test
  // call this twice.
  fs::create_directories(bundle + "/www");
  std::ofstream(bundle + "/app.json") << R"({"id": "AudioHost"})";
  std::ofstream(bundle + "/features.json") << R"({"Audio": "ZPAudio"})";
  json settings = {{"recordModuleHelpLink", "https://help.example/record"}};
  if (packaged) settings["modules"] = {"record"};
  std::ofstream(bundle + "/settings.json") << settings.dump();
  return bundle;
}

std::vector<json> runApp(const TempDir& dir, const std::string& bundle, const Lines& calls) {
  auto result = runHost(dir.file("sandbox"), calls, bundle);
  EXPECT_EQ(result.exitCode, 0);
  std::vector<json> printed;
  // Parsing with exceptions off turns a line that is not JSON into a discarded value, so it still
  // counts towards the sizes the tests assert.
  for (const auto& line : result.lines) printed.push_back(json::parse(line, nullptr, false));
  return printed;
}

std::string recorder(const std::string& sub, const json& inner) {
  // The method's own argument list is nested as the second element of args; `inner` is that list
  // and starts with the recorder id.
  return json{{"page", "p1"}, {"feature", "Audio"}, {"action", "RecorderExecMethod"}, {"args", {sub, inner}}}.dump();
}
std::string tone(double seconds, int rate = 44100, int channels = 2) {
  return json{{"microphone", {{"tone", 440}, {"seconds", seconds}, {"rate", rate}, {"channels", channels}}}}.dump();
}

// Each format gets 1.0 s of tone, 3.0 s while paused and 0.5 s after resuming under the same id,
// so a file of about 1.5 s shows that the pause dropped its part and the resume extended the same
// recording.
TEST(AudioHost, RecordsEachFormatWithPauseAndResume) {
  TempDir dir;
  const std::string bundle = writeBundle(dir, true);
  Lines calls = {R"({"microphone": {"permission": "authorized"}})"};
  const char* formats[] = {"wav", "aac", "mp3", "amr"};
  for (const char* format : formats) {
    const std::string id = std::string("r-") + format;
    calls.push_back(recorder("record", {id, std::string("cb-") + format,
                                        {{"format", format}, {"samplerate", 44100}, {"channels", "stereo"}}}));
    calls.push_back(tone(1.0));
    calls.push_back(recorder("pause", {id}));
    calls.push_back(tone(3.0));  // not recorded
    // The callback id "resume" gets no line of its own: the four lines expected below carry the
    // ids of the first record calls.
    calls.push_back(recorder("record", {id, "resume", {{"format", format}}}));
    calls.push_back(tone(0.5));
    calls.push_back(recorder("stop", {id}));
  }
  auto printed = runApp(dir, bundle, calls);
  ASSERT_EQ(printed.size(), 4u) << json(printed).dump();
  for (size_t i = 0; i < 4; ++i) {
    const json& line = printed[i];
    const std::string format = formats[i];
    SCOPED_TRACE(line.dump());
    EXPECT_EQ(line["callback"], "cb-" + format);
    EXPECT_EQ(line["status"], 1);
    const std::string page = line["message"];
    EXPECT_EQ(page.rfind("_doc/Recorder_", 0), 0u);
    EXPECT_EQ(page.substr(page.size() - format.size() - 1), "." + format);
    // Dropping the 5 characters of "_doc/" leaves the path inside the app's doc folder, whose
    // parent is named after the id in app.json.
    const std::string file = dir.file("sandbox/Library/apps/AudioHost/doc/" + page.substr(5));
    auto decoded = testdecode::decodeWithFFmpeg(file);
    ASSERT_GT(decoded.rate, 0) << file;
    EXPECT_NEAR(double(decoded.samples) / decoded.rate, 1.5, 0.08);
    // AMR comes out as 8000 Hz mono although 44100 Hz stereo was asked for; the other formats keep
    // the request.
    EXPECT_EQ(decoded.rate, format == "amr" ? 8000 : 44100);
    EXPECT_EQ(decoded.channels, format == "amr" ? 1 : 2);
  }
}

TEST(AudioHost, MissingModuleRefusalAndForbiddenPath) {
  TempDir dir;
  auto missing = runApp(dir, writeBundle(dir, false), {recorder("record", {"r1", "cb1", json::object()})});
  ASSERT_EQ(missing.size(), 2u) << json(missing).dump();
  EXPECT_EQ(missing[0], json::parse(R"({"toast": "The feature \"record\" is not available in this app",
                                        "verticalAlignment": 1})"));
  EXPECT_EQ(missing[1]["message"],
            json({{"code", 1},
                  {"message", "record module is not added when packaging, please refer to https://help.example/record"}}));

  // The tone and the stop after the refusal print nothing, so two lines are expected in all.
  // Permission is granted before r2, so its error comes from the file name and not from the
  // microphone.
  auto refused = runApp(dir, writeBundle(dir, true),
                        {R"({"microphone": {"permission": "notDetermined", "answer": false}})",
                         recorder("record", {"r1", "cb1", json::object()}), tone(0.5), recorder("stop", {"r1"}),
                         R"({"microphone": {"permission": "authorized"}})",
                         recorder("record", {"r2", "cb2", {{"filename", "/etc/passwd.wav"}}})});
  ASSERT_EQ(refused.size(), 2u) << json(refused).dump();
  EXPECT_EQ(refused[0]["callback"], "cb1");
  EXPECT_EQ(refused[0]["message"], json({{"code", 2}, {"message", "unauthorized"}}));
  EXPECT_EQ(refused[1]["callback"], "cb2");
  EXPECT_EQ(refused[1]["message"], json({{"code", 1}, {"message", "Parameter error"}}));
}

// Three channels, a file that is not there and an unknown permission word give one error line
// each, and a bad line does not keep the next from being handled.
TEST(AudioHost, MicrophoneLinesAreChecked) {
  TempDir dir;
  auto printed = runApp(dir, writeBundle(dir, true),
                        {R"({"microphone": {"tone": 440, "channels": 3}})", R"({"microphone": {"wav": "/nonexistent.wav"}})",
                         R"({"microphone": {"permission": "maybe"}})"});
  ASSERT_EQ(printed.size(), 3u);
  for (const auto& line : printed) EXPECT_TRUE(line.contains("error")) << line;
}

}  // namespace
