// MP3 encoding while recording must keep up with the microphone: the encoder on 60 s of
// 44.1 kHz stereo, beside the lame command-line tool (-V 4) on the same samples.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "platform/media/RecordingFileWriter.h"
#include "plugins/media/audio/Mp3RecordingEncoder.h"

namespace {
constexpr int kRate = 44100, kChannels = 2, kSeconds = 60;

std::vector<int16_t> signal() {
  std::vector<int16_t> s(size_t(kRate) * kSeconds * kChannels);
  for (size_t i = 0; i < s.size() / kChannels; ++i) {
    const double t = double(i) / kRate;
    // A chord that glides, so the encoder has real work on every frame.
    const double v = 0.3 * std::sin(2 * M_PI * (220 + 20 * t) * t) + 0.2 * std::sin(2 * M_PI * 660 * t) +
                     0.1 * std::sin(2 * M_PI * 1750 * t * (1 + 0.01 * std::sin(t)));
    s[i * 2] = int16_t(v * 32767);
    s[i * 2 + 1] = int16_t(v * 0.8 * 32767);
  }
  return s;
}
}  // namespace

int main() {
  BenchScratch scratch;
  const auto samples = signal();
  for (auto kind : {RecordingFileWriter::Kind::CAF, RecordingFileWriter::Kind::WAV}) {
    auto writer = RecordingFileWriter::create(kind, scratch.file(kind == RecordingFileWriter::Kind::CAF ? "in.caf" : "in.wav"),
                                              kRate, kChannels);
    if (!writer || !writer->write(samples.data(), samples.size() / kChannels) || !writer->finish()) {
      std::fprintf(stderr, "cannot write the input files in %s\n", scratch.path().c_str());
      return 1;
    }
  }
  const auto times = benchInterleaved(
      benchRounds(),
      [&] {
        // The encoder removes its input once done, as it does a finished recording's: each
        // run gets its own link to the samples, made in no time.
        const std::string input = scratch.file("run.caf");
        std::error_code ec;
        std::filesystem::remove(input, ec);
        std::filesystem::create_hard_link(scratch.file("in.caf"), input, ec);
        if (ec) return false;
        Mp3RecordingEncoder encoder(input, scratch.file("ours.mp3"), kRate, kChannels);
        encoder.recordingStopped();  // the whole recording is there: measure the encoder alone
        encoder.run();
        return encoder.succeeded();
      },
      benchHasTool("lame") ? std::function<bool()>([&] {
        return benchRunCommand("lame --quiet -V 4 " + benchQuoted(scratch.file("in.wav")) + " " +
                               benchQuoted(scratch.file("lame.mp3")));
      })
                           : nullptr);
  benchRow("Audio MP3 encoding, 60 s of 44.1 kHz stereo", times, "lame -V 4");
  return 0;
}
