// MP3 encoding while recording must keep up with the microphone: the encoder's real-time
// factor on 60 s of 44.1 kHz stereo, beside the lame command-line tool on the same samples.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/media/RecordingFileWriter.h"
#include "plugins/media/audio/Mp3RecordingEncoder.h"

namespace fs = std::filesystem;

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

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("vexo-audio-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto samples = signal();
  for (auto kind : {RecordingFileWriter::Kind::CAF, RecordingFileWriter::Kind::WAV}) {
    auto writer = RecordingFileWriter::create(kind, (dir / (kind == RecordingFileWriter::Kind::CAF ? "in.caf" : "in.wav")).string(),
                                              kRate, kChannels);
    if (!writer || !writer->write(samples.data(), samples.size() / kChannels) || !writer->finish()) {
      std::fprintf(stderr, "cannot write the input files in %s\n", dir.c_str());
      return 1;
    }
  }

  Mp3RecordingEncoder encoder((dir / "in.caf").string(), (dir / "ours.mp3").string(), kRate, kChannels);
  encoder.recordingStopped();  // the whole recording is there: measure the encoder alone
  auto start = std::chrono::steady_clock::now();
  encoder.run();
  const double ours = seconds(start);
  if (!encoder.succeeded()) {
    std::fprintf(stderr, "our encoder failed\n");
    return 1;
  }

  const std::string command = "lame --quiet -V 4 '" + (dir / "in.wav").string() + "' '" + (dir / "lame.mp3").string() + "'";
  start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double lame = seconds(start);

  std::printf("signal: %d s, %d Hz, %d channels\n", kSeconds, kRate, kChannels);
  std::printf("ours (while-recording encoder): %.3f s, real-time factor %.4f (%.0fx faster than real time), %ju bytes\n",
              ours, ours / kSeconds, kSeconds / ours, uintmax_t(fs::file_size(dir / "ours.mp3")));
  if (status == 0)
    std::printf("lame command-line tool -V 4:    %.3f s, real-time factor %.4f, %ju bytes\nratio ours / lame: %.2f\n", lame,
                lame / kSeconds, uintmax_t(fs::file_size(dir / "lame.mp3")), ours / lame);
  else
    std::printf("lame command-line tool: not available (exit %d)\n", status);
  fs::remove_all(dir);
  return 0;
}
