/*
 * Follows a PCM file that is still growing and turns it into MP3 through LAME. run() compares the
 * file's length with its own read position: more than a block is encoded at once, while a shorter
 * rest waits until recordingStopped() has set the stop flag. Then the rest is encoded, LAME is
 * flushed and the files are closed. finish() publishes the result to callers blocked in
 * waitUntilFinished().
 */
#include "plugins/media/audio/Mp3RecordingEncoder.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include <lame/lame.h>

namespace {

// LAME's worst case for n frames.
constexpr size_t mp3BufferBytes(size_t frames) { return frames * 5 / 4 + 7200; }

// The same stream is used for reading, so the position is put back. Seeking also clears the
// end-of-file state, which lets later reads see samples added since.
long fileLength(std::FILE* file) {
  long position = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  long length = std::ftell(file);
  std::fseek(file, position, SEEK_SET);
  return length;
}

}  // namespace

Mp3RecordingEncoder::Mp3RecordingEncoder(std::string pcmPath, std::string mp3Path, int sampleRate, int channels)
    : pcmPath_(std::move(pcmPath)), mp3Path_(std::move(mp3Path)), sampleRate_(sampleRate), channels_(channels) {}

void Mp3RecordingEncoder::recordingStopped() {
  stopped_ = true;
  wake_.signal();
}

bool Mp3RecordingEncoder::waitUntilFinished() {
  if (!finished_) {
    done_.wait();
    done_.signal();  // later waiters pass too
  }
  return succeeded_;
}

// The result is stored before the finished flag, so a caller that sees the flag reads the right
// result.
void Mp3RecordingEncoder::finish(bool ok) {
  succeeded_ = ok;
  finished_ = true;
  done_.signal();
}

void Mp3RecordingEncoder::run() {
  std::FILE* pcm = std::fopen(pcmPath_.c_str(), "rb");
  std::FILE* mp3 = pcm ? std::fopen(mp3Path_.c_str(), "w+b") : nullptr;
  if (!pcm || !mp3 || (channels_ != 1 && channels_ != 2)) {
    if (pcm) std::fclose(pcm);
    if (mp3) std::fclose(mp3);
    return finish(false);
  }
  lame_t lame = lame_init();
  lame_set_in_samplerate(lame, sampleRate_);
  lame_set_num_channels(lame, channels_);
  lame_set_VBR(lame, vbr_mtrh);  // variable bit rate mode 4
  bool ok = lame_init_params(lame) >= 0;

  const size_t frameBytes = size_t(channels_) * 2;
  std::vector<short> buffer(size_t(kBlockFrames) * size_t(channels_));
  std::vector<unsigned char> out(mp3BufferBytes(kBlockFrames));
  long position = 0;
  bool headerSkipped = false;
  auto skipHeader = [&] {
    if (headerSkipped) return;
    std::fseek(pcm, kHeaderBytes, SEEK_SET);
    position = kHeaderBytes;
    headerSkipped = true;
  };
  auto append = [&](int count) {
    if (count < 0) ok = false;
    else if (count > 0 && (std::fwrite(out.data(), 1, size_t(count), mp3) != size_t(count) || std::fflush(mp3) != 0))
      ok = false;
  };
  auto encode = [&](size_t frames) {
    frames = std::fread(buffer.data(), frameBytes, frames, pcm);
    position += long(frames * frameBytes);
    if (!frames) return false;
    const int n = int(frames);
    if (channels_ == 2)
      append(lame_encode_buffer_interleaved(lame, buffer.data(), n, out.data(), int(out.size())));
    else
      append(lame_encode_buffer(lame, buffer.data(), buffer.data(), n, out.data(), int(out.size())));
    return true;
  };

  bool done = !ok;
  while (!done) {
    const long available = fileLength(pcm) - position;
    if (available > long(frameBytes) * kBlockFrames) {
      skipHeader();
      encode(kBlockFrames);
    } else if (!stopped_) {
      wake_.wait(0.05);
    } else {
      skipHeader();
      // A file shorter than its header gives a negative rest, which would turn huge as size_t: at
      // 1000 bytes, -3096 becomes 0.
      const long rest = std::max(0L, fileLength(pcm) - position);
      if (!encode(std::min<size_t>(kBlockFrames, size_t(rest) / frameBytes)))
        append(lame_encode_flush(lame, out.data(), int(out.size())));
      // Whatever is left once stopped is at most one block, but a last write may still land.
      if (fileLength(pcm) - position < long(frameBytes)) done = true;
    }
    if (!ok) done = true;
  }
  if (ok) append(lame_encode_flush(lame, out.data(), int(out.size())));
  // The tag at the start of the file describes the whole stream, so it is written after the last
  // flush; going back for it needs the "w+b" mode.
  if (ok) lame_mp3_tags_fid(lame, mp3);
  lame_close(lame);
  // fclose stands first so that the file is closed even when ok is already false.
  ok = std::fclose(mp3) == 0 && ok;
  std::fclose(pcm);
  std::error_code ec;
  std::filesystem::remove(pcmPath_, ec);
  if (!ok) std::filesystem::remove(mp3Path_, ec);
  finish(ok);
}
