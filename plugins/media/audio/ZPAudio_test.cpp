/*
 * Tests sound recording from the page's call to the finished file. A test starts a recording by
 * id, feeds tones into a simulated microphone, stops it, and reads the answer sent to the callback
 * of the record call. Files are then decoded with FFmpeg, so format, length and level are checked
 * independently of the code that wrote them. The microphone, the audio session and the name of the
 * recording module's class are shared by the whole process, so the fixture sets the microphone and
 * the class name before each test and restores them afterwards.
 */
#include "plugins/media/audio/ZPAudio.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/device/Microphone.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/ZPRecord.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/media/audio/Mp3RecordingEncoder.h"
#include "plugins/media/audio/TestDecode.h"
#include "plugins/media/audio/TestTone.h"

using nlohmann::json;
using testdecode::decodeWithFFmpeg;
namespace fs = std::filesystem;

namespace {

class ZPAudioTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    // The classes are registered before the engine starts, because the feature table below refers
    // to the plugin by its class name.
    registerZPAudio(ClassTable::shared());
    registerZPRecord(ClassTable::shared());
    ZPAudio::TEST_setRecordModuleClassName("ZPRecord");
    Microphone::current().reset();
    Microphone::current().setPermission(Microphone::Permission::Authorized);
    ASSERT_TRUE(startEngineWithFeatures({{"Audio", "ZPAudio"}}));
  }
  // Runs even when a test stops at a failed ASSERT, so a changed module name or microphone
  // permission does not reach the next test.
  void TearDown() override {
    ZPAudio::TEST_setRecordModuleClassName("ZPRecord");
    Microphone::current().reset();
    PluginEngineFixture::TearDown();
  }
  // Sends one sub-action with its arguments as a nested array, then runs the queue, so answers
  // that come later are in the list on return. A failed ASSERT here leaves this helper but not the
  // test that called it.
  void recorder(const std::string& sub, json inner) {
    auto answer = pageCallFrom("p1", "Audio", "RecorderExecMethod", json::array({sub, std::move(inner)}));
    ASSERT_FALSE(answer.error) << *answer.error;
    runUntilIdle();
  }
  void record(const std::string& id, const std::string& cb, json options) {
    recorder("record", json::array({id, cb, std::move(options)}));
  }
  void stop(const std::string& id) { recorder("stop", json::array({id})); }
  // The last answer: status and message.
  json lastAnswer() const {
    // Gives null when nothing has been answered, so a check on a field fails normally instead of
    // reading from an empty list.
    if (answers().empty()) return nullptr;
    return json::parse(answers().back().resultJSON);
  }
  std::string sysPath(const std::string& page) const { return *JLPathUtil::absolutePath(page, *app()); }
};

TEST_F(ZPAudioTest, WithoutTheModuleRecordingAnswersErrorOneAndShowsTheTip) {
  // The module is looked up by class name, so a name that was never registered acts like an app
  // packaged without it.
  ZPAudio::TEST_setRecordModuleClassName("ZPRecordNotPackaged");
  record("r1", "cb1", json::object());
  ASSERT_EQ(answerLines(), std::vector<std::string>{
                               "p1 cb1 2 {\"code\":1,\"message\":\"record module is not added when packaging, please "
                               "refer to the packaging guide\"} done"});
  EXPECT_EQ(toasts(), std::vector<std::string>{"The feature \"record\" is not available in this app"});
}

TEST_F(ZPAudioTest, EachFormatRecordsTheFedSignal) {
  // The cases also cover loose input. Without options the result is 8 kHz mono WAV, an unknown
  // format such as "ogg" becomes WAV but keeps its rate of 22050, the rate may be a number or
  // text, and the format name may be in capitals.
  struct Case {
    json options;
    std::string extension, codec;
    int rate, channels;
  } cases[] = {
      {json::object(), ".wav", "pcm_s16le", 8000, 1},
      {{{"format", "ogg"}, {"samplerate", 22050}}, ".wav", "pcm_s16le", 22050, 1},
      {{{"format", "wav"}, {"samplerate", "16000"}, {"channels", "stereo"}}, ".wav", "pcm_s16le", 16000, 2},
      {{{"format", "MP3"}, {"samplerate", 44100}, {"channels", "stereo"}}, ".mp3", "mp3", 44100, 2},
      {{{"format", "mp3"}, {"samplerate", 16000}, {"channels", "mono"}}, ".mp3", "mp3", 16000, 1},
      {{{"format", "aac"}, {"samplerate", 44100}, {"channels", "stereo"}}, ".aac", "aac", 44100, 2},
      // AMR is recorded as 8 kHz mono whatever was asked.
      {{{"format", "amr"}, {"samplerate", 44100}, {"channels", "stereo"}}, ".amr", "amr_nb", 8000, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "r" + std::to_string(++n), cb = "cb" + std::to_string(n);
    SCOPED_TRACE(c.options.dump());
    record(id, cb, c.options);
    // The last answer, if there is one, must belong to an earlier case: a successful start sends
    // nothing until the stop.
    ASSERT_TRUE(answers().empty() || answers().back().callbackId != cb) << lastAnswer();
    // One second at 48000 Hz mono and one at 44100 Hz stereo make two seconds in all. Both must be
    // converted to the rate and channels of the recording, or the length below would be wrong.
    Microphone::current().feedTone(440, 1.0, 48000, 1);
    Microphone::current().feedTone(440, 1.0, 44100, 2);
    stop(id);
    json answer = lastAnswer();
    ASSERT_EQ(answers().back().callbackId, cb);
    ASSERT_EQ(answer["status"], 1) << answer;
    const std::string page = answer["message"];
    EXPECT_EQ(page.rfind("_doc/Recorder_", 0), 0u) << page;
    // The size is tested first because size() - 4 is unsigned and would wrap round for a shorter
    // path.
    ASSERT_TRUE(page.size() > 4 && page.substr(page.size() - 4) == c.extension) << page;
    const std::string file = sysPath(page);
    // AMR is recorded to a .wav beside the target and MP3 to a .caf, so neither may be left once
    // the answer has come.
    EXPECT_FALSE(fs::exists(file + ".wav"));
    EXPECT_FALSE(fs::exists(file + ".caf"));
    auto decoded = decodeWithFFmpeg(file);
    EXPECT_EQ(decoded.codec, c.codec);
    EXPECT_EQ(decoded.rate, c.rate);
    EXPECT_EQ(decoded.channels, c.channels);
    // Two seconds were fed; codecs add at most a frame or two of padding.
    EXPECT_NEAR(double(decoded.samples) / c.rate, 2.0, 0.08);
    // A silent file could have the right length too; the level shows that the tone itself was
    // recorded.
    EXPECT_GT(decoded.rms, 0.2);
  }
  EXPECT_EQ(AVAudioSession::sharedInstance().category(), AVAudioSessionCategoryPlayback);
}

TEST_F(ZPAudioTest, PausedSoundIsLeftOutAndRecordingAgainResumes) {
  record("r1", "cb1", {{"format", "wav"}});
  auto& session = AVAudioSession::sharedInstance();
  EXPECT_EQ(session.category(), AVAudioSessionCategoryPlayAndRecord);
  EXPECT_EQ(session.categoryOptions(), AVAudioSessionCategoryOptionAllowBluetooth);
  EXPECT_TRUE(session.isActive());
  Microphone::current().feedTone(440, 1.0, 8000, 1);
  // The 5 s fed during the pause must be missing from the file: 1.0 + 0.5 = 1.5 s, where keeping
  // them would give 6.5 s.
  recorder("pause", json::array({"r1"}));
  Microphone::current().feedTone(440, 5.0, 8000, 1);
  record("r1", "cb2", {{"format", "wav"}});  // resumes; the answer stays with cb1
  Microphone::current().feedTone(440, 0.5, 8000, 1);
  stop("r1");
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_EQ(answers()[0].callbackId, "cb1");
  auto decoded = decodeWithFFmpeg(sysPath(lastAnswer()["message"]));
  EXPECT_NEAR(double(decoded.samples) / 8000, 1.5, 0.01);
}

TEST_F(ZPAudioTest, PermissionCases) {
  // With Denied the prompt's answer makes no difference, as no prompt is shown. With NotDetermined
  // one prompt is shown and its answer decides.
  struct Case {
    Microphone::Permission state;
    bool userGrants;
    int status;
    int prompts;
  } cases[] = {
      {Microphone::Permission::Denied, true, 2, 0},
      {Microphone::Permission::NotDetermined, false, 2, 1},
      {Microphone::Permission::NotDetermined, true, 1, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "r" + std::to_string(++n);
    // Also starts the prompt count again, so each case compares its own prompts and not a running
    // total.
    Microphone::current().reset();
    Microphone::current().setPermission(c.state);
    Microphone::current().setPromptAnswer(c.userGrants);
    const size_t before = answers().size();
    record(id, id, {{"format", "wav"}});
    Microphone::current().feedTone(440, 0.2, 8000, 1);
    stop(id);
    // A refused recording is answered by the record call, so the stop after it must find nothing
    // and add no second answer.
    ASSERT_EQ(answers().size(), before + 1) << "one answer only, case " << n;
    EXPECT_EQ(lastAnswer()["status"], c.status) << n;
    if (c.status == 2) {
      EXPECT_EQ(lastAnswer()["message"], json({{"code", 2}, {"message", "unauthorized"}})) << n;
    }
    EXPECT_EQ(Microphone::current().promptsShown(), c.prompts) << n;
  }
}

TEST_F(ZPAudioTest, PathsOutsideTheWritableRootsAreRefused) {
  // An absolute path, a path in the app's own resources, and one that starts in _doc but climbs
  // out of it with "..". The last shows that the path must be resolved before it is judged.
  for (const char* name : {"/etc/evil.wav", "_www/a.wav", "_doc/../../../../x.wav"}) {
    const size_t before = answers().size();
    record("r1", "cb1", {{"filename", name}});
    ASSERT_EQ(answers().size(), before + 1) << name;
    EXPECT_EQ(lastAnswer()["message"], json({{"code", 1}, {"message", "Parameter error"}})) << name;
  }
  // A name inside _doc is accepted with subfolders, and the answer gives back the page path as it
  // was asked for.
  record("r2", "cb2", {{"filename", "_doc/sub/dir/take.wav"}});
  stop("r2");
  EXPECT_EQ(lastAnswer()["message"], "_doc/sub/dir/take.wav");
}

TEST_F(ZPAudioTest, StopOfAnUnknownIdAnswersNothingAndSetsPlayback) {
  // Begins with another category, so the change to Playback can be seen. Stop sets it even when no
  // recording has the id.
  AVAudioSession::sharedInstance().setCategory(AVAudioSessionCategoryPlayAndRecord);
  stop("nobody");
  recorder("pause", json::array({"nobody"}));
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(AVAudioSession::sharedInstance().category(), AVAudioSessionCategoryPlayback);
}

TEST_F(ZPAudioTest, AmrWhoseWavIsGoneAnswersErrorAndLeavesNoFile) {
  record("r1", "cb1", {{"format", "amr"}, {"filename", "_doc/voice.amr"}});
  Microphone::current().feedTone(440, 0.5, 8000, 1);
  // Takes away the recorded WAV before stop converts it. The conversion then has no input, and the
  // failure must not leave an empty .amr at the target.
  fs::remove(sysPath("_doc/voice.amr") + ".wav");
  stop("r1");
  EXPECT_EQ(lastAnswer()["message"], json({{"code", 1}, {"message", "Parameter error"}}));
  EXPECT_FALSE(fs::exists(sysPath("_doc/voice.amr")));
}

TEST_F(ZPAudioTest, ShortRecordingsAreStillFiles) {
  // Shorter than one AMR frame, and shorter than one MP3 read block.
  for (const char* format : {"amr", "mp3"}) {
    record(format, format, {{"format", format}});
    // At 8000 Hz, 0.01 s is 80 samples, half of an AMR frame of 160, so the remainder must be
    // handled at stop for a file to appear.
    Microphone::current().feedTone(440, 0.01, 8000, 1);
    stop(format);
    EXPECT_EQ(lastAnswer()["status"], 1) << format << lastAnswer();
    EXPECT_TRUE(fs::exists(sysPath(lastAnswer()["message"]))) << format;
  }
}

TEST_F(ZPAudioTest, TwoMp3RecordingsFinishEachOnItsOwn) {
  record("a", "cbA", {{"format", "mp3"}, {"filename", "_doc/a.mp3"}});
  record("b", "cbB", {{"format", "mp3"}, {"filename", "_doc/b.mp3"}});
  // Both recordings hear the same microphone. The first gets these 3 s and the second gets 3 + 2 =
  // 5 s, as stopping one must not end the other's encoder.
  Microphone::current().feedTone(440, 3.0, 8000, 1);
  stop("a");
  Microphone::current().feedTone(440, 2.0, 8000, 1);
  stop("b");
  ASSERT_EQ(answerLines(),
            (std::vector<std::string>{"p1 cbA 1 \"_doc/a.mp3\" done", "p1 cbB 1 \"_doc/b.mp3\" done"}));
  EXPECT_NEAR(double(decodeWithFFmpeg(sysPath("_doc/a.mp3")).samples) / 8000, 3.0, 0.1);
  EXPECT_NEAR(double(decodeWithFFmpeg(sysPath("_doc/b.mp3")).samples) / 8000, 5.0, 0.1);
}

TEST_F(ZPAudioTest, Mp3IsEncodedWhileRecording) {
  record("r1", "cb1", {{"format", "mp3"}, {"filename", "_doc/live.mp3"}});
  Microphone::current().feedTone(440, 3.0, 8000, 1);  // well over one read block
  // The target exists from the start but is still empty, because the encoder has its first look
  // only when the clock moves.
  EXPECT_EQ(fs::file_size(sysPath("_doc/live.mp3")), 0u);
  advance(0.1);  // the encoder looks at the growing file every 0.05 s
  EXPECT_GT(fs::file_size(sysPath("_doc/live.mp3")), 0u);
  EXPECT_TRUE(answers().empty());
  // Stop must let the encoder finish the rest before the answer goes out, and the .caf it reads
  // from is removed after that.
  stop("r1");
  EXPECT_EQ(answerLines(), std::vector<std::string>{"p1 cb1 1 \"_doc/live.mp3\" done"});
  EXPECT_FALSE(fs::exists(sysPath("_doc/live.mp3.caf")));
}

TEST_F(ZPAudioTest, EntryActionsDispatchOnlyToExistingSubActions) {
  // An unknown name is ignored by both entry calls: no error, no returned text and no callback
  // answer.
  recorder("nosuch", json::array({"r1", "cb1"}));
  auto answer = pageCallFrom("p1", "Audio", "AudioSyncExecMethod", json::array({"nosuch", json::array()}), true);
  EXPECT_FALSE(answer.error);
  EXPECT_FALSE(answer.syncText);
  EXPECT_TRUE(answers().empty());
}

TEST(Mp3RecordingEncoder, AFileThatCannotBeOpenedFinishesAsAFailure) {
  TempDir dir;
  Mp3RecordingEncoder encoder(dir.file("missing.caf"), dir.file("out.mp3"), 8000, 1);
  // Run directly on this thread, so the result is ready on the next line. A failed open still
  // counts as finished, and the false from waitUntilFinished is what tells failure from success.
  encoder.run();
  EXPECT_TRUE(encoder.isFinished());
  EXPECT_FALSE(encoder.waitUntilFinished());
}

}  // namespace
