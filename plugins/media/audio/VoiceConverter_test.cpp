/*
 * Drives both conversions through real files in a temporary directory and checks the bytes they
 * leave. Tones are written as WAV, turned into AMR, and in some tests turned back, so the decoding
 * tests depend on the encoding step working first. Sizes follow from one frame being 160 samples:
 * 32 bytes as AMR, 320 bytes as 16-bit PCM.
 */
#include "plugins/media/audio/VoiceConverter.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/testing/TempDir.h"
#include "plugins/media/audio/TestDecode.h"
#include "plugins/media/audio/TestTone.h"

using namespace testtone;
using testdecode::decodeWithFFmpeg;
using testdecode::Decoded;

namespace {

TEST(VoiceConverter, OneSecondToneMakesFiftyModeSevenFrames) {
  TempDir dir;
  writeFile(dir.file("tone.wav"), wavBytes(sine(440, 8000, 1, 1.0), 8000, 1));
  ASSERT_TRUE(VoiceConverter::wavToAmr(dir.file("tone.wav"), dir.file("tone.amr")));
  std::string amr = readFile(dir.file("tone.amr"));
  // One second at 8000 Hz is 8000 samples, or 50 frames of 160, so the file is 6 + 1600 = 1606
  // bytes.
  ASSERT_EQ(amr.size(), 6u + 50 * 32);
  EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
  // The frame header holds the mode in bits 3 to 6 and the quality flag in bit 2: 7 << 3 is 0x38,
  // plus 0x04 gives 0x3C.
  for (size_t frame = 0; frame < 50; ++frame) EXPECT_EQ(uint8_t(amr[6 + frame * 32]), 0x3C) << "frame " << frame;
}

TEST(VoiceConverter, FindsSamplesAfterLongFormatAndFillerChunks) {
  TempDir dir;
  auto samples = sine(300, 8000, 1, 0.5);
  writeFile(dir.file("plain.wav"), wavBytes(samples, 8000, 1));
  // The filler text is 17 bytes, an odd length, which RIFF follows with a pad byte before the next
  // chunk.
  writeFile(dir.file("padded.wav"), wavBytes(samples, 8000, 1, 2, "INFOsome odd text"));
  ASSERT_TRUE(VoiceConverter::wavToAmr(dir.file("plain.wav"), dir.file("plain.amr")));
  ASSERT_TRUE(VoiceConverter::wavToAmr(dir.file("padded.wav"), dir.file("padded.amr")));
  EXPECT_EQ(readFile(dir.file("padded.amr")), readFile(dir.file("plain.amr")));
}

TEST(VoiceConverter, DecodesToThePartsWavHeaderWithTheFinalCount) {
  TempDir dir;
  writeFile(dir.file("tone.wav"), wavBytes(sine(440, 8000, 1, 1.0), 8000, 1));
  ASSERT_TRUE(VoiceConverter::wavToAmr(dir.file("tone.wav"), dir.file("tone.amr")));
  ASSERT_TRUE(VoiceConverter::amrToWav(dir.file("tone.amr"), dir.file("back.wav")));
  std::string wav = readFile(dir.file("back.wav"));
  ASSERT_EQ(wav.size(), 48u + 320 * 50);
  std::string expected = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 16048 - 8 = 16040.
  le(expected, 40 + 320 * 50, 4);
  expected += "WAVEfmt ";
  // The format body is 20 bytes, 4 more than plain PCM needs, so the samples start at 12 + 28 + 8
  // = 48.
  for (auto [v, n] : {std::pair{20u, 4}, {1u, 2}, {1u, 2}, {8000u, 4}, {16000u, 4}, {2u, 2}, {16u, 2}, {0u, 4}})
    le(expected, v, n);
  expected += "data";
  le(expected, 320 * 50, 4);
  EXPECT_EQ(wav.substr(0, 48), expected);
}

TEST(VoiceConverter, FFmpegReadsBothFiles) {
  TempDir dir;
  writeFile(dir.file("tone.wav"), wavBytes(sine(440, 8000, 1, 1.0), 8000, 1));
  ASSERT_TRUE(VoiceConverter::wavToAmr(dir.file("tone.wav"), dir.file("tone.amr")));
  ASSERT_TRUE(VoiceConverter::amrToWav(dir.file("tone.amr"), dir.file("back.wav")));

  Decoded amr = decodeWithFFmpeg(dir.file("tone.amr"));
  EXPECT_EQ(amr.codec, "amr_nb");
  EXPECT_EQ(amr.rate, 8000);
  EXPECT_EQ(amr.samples, 8000);
  EXPECT_GT(amr.rms, 0.2);  // the tone (0.35 RMS) survives, not silence

  Decoded wav = decodeWithFFmpeg(dir.file("back.wav"));
  EXPECT_EQ(wav.codec, "pcm_s16le");
  EXPECT_EQ(wav.rate, 8000);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.samples, 8000);
  EXPECT_GT(wav.rms, 0.2);
}

TEST(VoiceConverter, WavToAmrCases) {
  TempDir dir;
  std::string noData = "RIFF";
  // 4 for "WAVE", 8 for the chunk header and 16 for its body; the file ends there.
  le(noData, 4 + 8 + 16, 4);
  noData += "WAVEfmt ";
  le(noData, 16, 4);
  noData.append(16, '\0');
  struct Case {
    const char* name;
    std::string wav;  // empty: no file
    bool ok;
    // At 8000 Hz, 0.01 s is 80 samples and fills no frame; 0.03 s is 240, so one frame is kept and
    // 80 samples are lost. Compared only for cases that succeed.
    size_t amrBytes;
  } cases[] = {
      {"missing file", "", false, 0},
      {"no data chunk", noData, false, 0},
      {"not RIFF", "hello world, not a wav at all", false, 0},
      {"shorter than a frame", wavBytes(sine(440, 8000, 1, 0.01), 8000, 1), true, 6},
      {"partial last frame dropped", wavBytes(sine(440, 8000, 1, 0.03), 8000, 1), true, 6 + 32},
  };
  for (const auto& c : cases) {
    std::string wav = dir.file(std::string(c.name) + ".wav"), amr = dir.file(std::string(c.name) + ".amr");
    if (!c.wav.empty()) writeFile(wav, c.wav);
    EXPECT_EQ(VoiceConverter::wavToAmr(wav, amr), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(readFile(amr).size(), c.amrBytes) << c.name;
    }
  }
}

TEST(VoiceConverter, AmrToWavCases) {
  TempDir dir;
  writeFile(dir.file("tone.wav"), wavBytes(sine(440, 8000, 1, 0.1), 8000, 1));
  ASSERT_TRUE(VoiceConverter::wavToAmr(dir.file("tone.wav"), dir.file("tone.amr")));
  std::string five = readFile(dir.file("tone.amr"));
  ASSERT_EQ(five.size(), 6u + 5 * 32);
  struct Case {
    const char* name;
    std::string amr;
    bool ok;
    // 0 differs from -1: the header is written although no frame could be decoded.
    int frames;  // -1: no WAV file written
  } cases[] = {
      {"not an AMR file", "#!AMX\n" + five.substr(6), false, -1},
      {"magic only", "#!AMR\n", false, 0},
      {"first frame cut short", five.substr(0, 6 + 10), false, 0},
      {"last frame cut short", five.substr(0, five.size() - 1), true, 4},
      {"junk between frames passed over", five.substr(0, 6 + 64) + "\x01\x02" + five.substr(6 + 64), true, 5},
      {"whole file", five, true, 5},
  };
  // Cutting one byte off the 166 leaves four whole frames and 31 bytes; the junk goes in at offset
  // 70, after the second frame.
  for (const auto& c : cases) {
    std::string amr = dir.file(std::string(c.name) + ".amr"), wav = dir.file(std::string(c.name) + ".wav");
    writeFile(amr, c.amr);
    EXPECT_EQ(VoiceConverter::amrToWav(amr, wav), c.ok) << c.name;
    if (c.frames < 0) {
      EXPECT_FALSE(std::filesystem::exists(wav)) << c.name;
    } else {
      std::string out = readFile(wav);
      ASSERT_EQ(out.size(), 48u + 320 * c.frames) << c.name;
      // Offset 44 is the data chunk's size field, which must match the frames really decoded.
      EXPECT_EQ(le32At(out, 44), 320u * c.frames) << c.name;
    }
  }
}

}  // namespace
