/*
 * Streams samples to disk behind a header that is written twice: open() writes it with no data
 * counted, write() appends and counts bytes, and finish() rewinds and writes it again with the
 * total. Both header forms have a constant length, so the second one covers the first exactly and
 * leaves the samples alone.
 */
#include "platform/media/PCMFileWriter.h"

#include <cstring>
#include <string>

namespace {

void le(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void be(std::string& s, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::unique_ptr<PCMFileWriter> PCMFileWriter::open(bool caf, const std::string& path, int sampleRate, int channels) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  std::unique_ptr<PCMFileWriter> writer(new PCMFileWriter(file, caf, sampleRate, channels));
  // Dropping the writer here also closes the file, through its destructor.
  if (!writer->writeHeader()) return nullptr;
  return writer;
}

PCMFileWriter::PCMFileWriter(std::FILE* file, bool caf, int sampleRate, int channels)
    : file_(file), caf_(caf), sampleRate_(sampleRate), channels_(channels) {}

PCMFileWriter::~PCMFileWriter() { finish(); }

bool PCMFileWriter::writeHeader() {
  std::string h;
  // Two bytes a sample: a stereo frame takes 4.
  const uint32_t frameBytes = uint32_t(channels_) * 2;
  if (caf_) {
    h += "caff";
    be(h, 1, 2);
    be(h, 0, 2);
    h += "desc";
    be(h, 32, 8);
    double rate = sampleRate_;
    uint64_t rateBits;
    std::memcpy(&rateBits, &rate, 8);
    be(h, rateBits, 8);
    h += "lpcm";
    be(h, 2, 4);  // little-endian integer samples
    be(h, frameBytes, 4);
    be(h, 1, 4);
    be(h, uint64_t(channels_), 4);
    be(h, 16, 4);
    // Pads the header so the samples start at a fixed offset readers can skip.
    const uint64_t freeBytes = kCAFDataOffset - h.size() - 12 - 16;
    // The header holds 52 bytes by now; 12 go to this chunk's own head and 16 to the data chunk's
    // head and edit count, so the padding is 4096 - 52 - 12 - 16 = 4016 bytes.
    h += "free";
    be(h, freeBytes, 8);
    h.append(freeBytes, '\0');
    h += "data";
    be(h, dataBytes_ ? dataBytes_ + 4 : ~uint64_t{0}, 8);  // -1: still growing
    be(h, 0, 4);                                          // edit count
  } else {
    h += "RIFF";
    // Counts what follows these first 8 bytes: 36 of the header's 44, plus the samples.
    le(h, 36 + dataBytes_, 4);
    h += "WAVEfmt ";
    le(h, 16, 4);
    le(h, 1, 2);
    le(h, uint64_t(channels_), 2);
    le(h, uint64_t(sampleRate_), 4);
    le(h, uint64_t(sampleRate_) * frameBytes, 4);
    le(h, frameBytes, 2);
    le(h, 16, 2);
    h += "data";
    le(h, dataBytes_, 4);
  }
  return std::fwrite(h.data(), 1, h.size(), file_) == h.size() && std::fflush(file_) == 0;
}

bool PCMFileWriter::write(const int16_t* samples, size_t frames) {
  if (!file_ || failed_) return false;
  const size_t count = frames * size_t(channels_);
  // Flushed on each call, so samples do not linger in the stdio buffer.
  if (std::fwrite(samples, sizeof(int16_t), count, file_) != count || std::fflush(file_) != 0) failed_ = true;
  dataBytes_ += count * 2;
  return !failed_;
}

bool PCMFileWriter::finish() {
  // A repeated call, such as the destructor's, only reports the earlier outcome.
  if (!file_) return !failed_;
  bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && writeHeader();
  // fclose stands first so that the file is closed even after a failure.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  failed_ = !ok;
  return ok;
}
