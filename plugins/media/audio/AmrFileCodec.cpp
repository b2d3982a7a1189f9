/*
 * Converts between WAVE and narrow-band AMR files one frame at a time. Encoding finds the sample
 * data, cuts it into frames and writes each coded frame after the magic; channels and sample width
 * come from the caller, not from the file. Decoding checks the magic, lets the first frame fix the
 * header byte and length for the rest, and writes the WAVE header twice because the frame count is
 * known only at the end. Encoding returns -1 on failure, decoding 0, and otherwise both return the
 * number of frames.
 */
#include "plugins/media/audio/AmrFileCodec.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SystemLog.h"

namespace {
// Sources may be a page's files: opened by the one reader, which never waits on a fifo.
std::FILE* openCodecSource(const char* path) {
  auto opened = openRegularFile(path ? path : "", O_RDONLY);
  if (!opened) return nullptr;
  std::FILE* file = ::fdopen(opened.value(), "rb");
  // The stream owns the descriptor only when fdopen succeeds, so a failure must close it here.
  if (!file) ::close(opened.value());
  return file;
}

constexpr int kBitRates[8] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
// Speech bytes of the storage format's comfort-noise and no-data frames (modes 8 to 15).
constexpr int kOtherModeBytes[8] = {5, 0, 0, 0, 0, 0, 0, 0};

// The top byte is widened to unsigned first, since shifting 0x80 or more by 24 would not fit a
// signed int.
uint32_t readLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Written byte by byte, so the file is little-endian on any host.
void putLE32(std::FILE* f, uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void putLE16(std::FILE* f, uint16_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

}  // namespace

int AmrFileCodec::frameLengthForHeader(uint8_t header) {
  // The mode sits in bits 3 to 6. At 50 frames a second and 8 bits a byte, the rate over 400 is
  // the speech bytes, rounded, plus one for the header. 0x3C gives mode 7: 12200 / 400 = 30.5,
  // rounded to 31, so 32.
  int mode = (header >> 3) & 15;
  if (mode < 8) return int(kBitRates[mode] / 400.0 + 0.5) + 1;
  return kOtherModeBytes[mode - 8] + 1;
}

bool AmrFileCodec::skipToPCMAudioData(std::FILE* file) {
  uint8_t riff[12];
  if (std::fread(riff, 1, 12, file) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return false;
  uint8_t chunk[8];
  while (std::fread(chunk, 1, 8, file) == 8) {
    // Returns with the file at the first sample byte, where readPCMFrame carries on.
    if (std::memcmp(chunk, "data", 4) == 0) return true;
    uint32_t length = readLE32(chunk + 4);
    // RIFF pads odd-length chunks to an even size.
    if (std::fseek(file, long(length) + (length & 1), SEEK_CUR) != 0) return false;
  }
  return false;
}

int AmrFileCodec::readPCMFrame(int16_t* speech, std::FILE* file, int channels, int bitsPerSample) {
  const int bytesPerSample = bitsPerSample / 8;
  const int frameBytes = kFrameSamples * channels * bytesPerSample;
  uint8_t buffer[kFrameSamples * 2 * 4];
  // The buffer has room for two channels of four bytes, so this check must come before the read
  // that fills it.
  if (channels < 1 || channels > 2 || bytesPerSample < 1 || bytesPerSample > 4) return 0;
  // A short tail counts as the end and is not padded with silence.
  if (int(std::fread(buffer, 1, frameBytes, file)) != frameBytes) return 0;
  for (int i = 0; i < kFrameSamples; ++i) {
    // The first channel's most significant 16 bits, as signed little-endian.
    const uint8_t* s = buffer + i * channels * bytesPerSample;
    // 8-bit WAVE samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512. Wider ones keep their top two bytes, so 24-bit takes s[1] and s[2].
    if (bytesPerSample == 1) speech[i] = int16_t((int(s[0]) - 128) << 8);
    else speech[i] = int16_t(s[bytesPerSample - 2] | (s[bytesPerSample - 1] << 8));
  }
  return kFrameSamples;
}

int AmrFileCodec::encodeWAVEFileToAMRFile(const char* wavPath, const char* amrPath, int channels, int bitsPerSample) {
  std::FILE* wav = openCodecSource(wavPath);
  if (!wav) return -1;
  std::FILE* amr = std::fopen(amrPath, "wb");
  if (!amr) {
    std::fclose(wav);
    return -1;
  }
  std::fwrite(kMagic, 1, 6, amr);
  if (!skipToPCMAudioData(wav)) {
    std::fclose(wav);
    std::fclose(amr);
    return -1;
  }
  // The 0 turns off discontinuous transmission, so silence is coded at the full rate too. An MR122
  // frame is 32 bytes, which fits the 64 of out.
  void* encoder = Encoder_Interface_init(0);
  int16_t speech[kFrameSamples];
  uint8_t out[64];
  int frames = 0;
  while (readPCMFrame(speech, wav, channels, bitsPerSample) == kFrameSamples) {
    int bytes = Encoder_Interface_Encode(encoder, MR122, speech, out, 0);
    if (bytes > 0) std::fwrite(out, 1, size_t(bytes), amr);
    ++frames;
  }
  Encoder_Interface_exit(encoder);
  std::fclose(wav);
  bool written = std::fflush(amr) == 0;
  // Buffered write errors may show only at the flush or close. fclose stands first so that the
  // file is closed even after a failed flush.
  written = std::fclose(amr) == 0 && written;
  return written ? frames : -1;
}

void AmrFileCodec::writeWAVEHeader(std::FILE* file, int frames) {
  // Two bytes for each mono sample: 50 frames, one second, make 16000.
  const uint32_t dataBytes = uint32_t(frames) * kFrameSamples * 2;
  std::fwrite("RIFF", 1, 4, file);
  // The size covers all that follows these eight bytes: 4 for WAVE, 8 + 20 for the format chunk
  // and 8 for the data chunk's head, 40 in all.
  putLE32(file, 40 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, file);
  putLE32(file, 20);
  putLE16(file, 1);      // linear PCM
  putLE16(file, 1);      // mono
  putLE32(file, 8000);   // samples per second
  putLE32(file, 16000);  // bytes per second
  putLE16(file, 2);      // bytes per sample frame
  putLE16(file, 16);     // bits per sample
  putLE32(file, 0);      // ends the 20-byte format block
  std::fwrite("data", 1, 4, file);
  putLE32(file, dataBytes);
}

bool AmrFileCodec::readAMRFrameFirst(std::FILE* file, uint8_t* frame, int* frameLength, uint8_t* header) {
  int c = std::fgetc(file);
  if (c == EOF) return false;
  *header = uint8_t(c);
  *frameLength = frameLengthForHeader(*header);
  // The decoder reads the mode from the frame's first byte, so the header is stored ahead of the
  // speech bytes.
  frame[0] = *header;
  int rest = *frameLength - 1;
  return int(std::fread(frame + 1, 1, size_t(rest), file)) == rest;
}

bool AmrFileCodec::readAMRFrame(std::FILE* file, uint8_t* frame, int frameLength, uint8_t header) {
  // Bytes are dropped until the first frame's header value turns up, so the length found for that
  // frame applies to this one too.
  for (;;) {
    int c = std::fgetc(file);
    if (c == EOF) return false;
    if (uint8_t(c) == header) break;
  }
  frame[0] = header;
  int rest = frameLength - 1;
  return int(std::fread(frame + 1, 1, size_t(rest), file)) == rest;
}

int AmrFileCodec::decodeAMRFileToWAVEFile(const char* amrPath, const char* wavPath) {
  std::FILE* amr = openCodecSource(amrPath);
  if (!amr) return 0;
  char magic[6];
  // Checked before the output is opened, so a source without the magic leaves an existing WAVE
  // file untouched.
  if (std::fread(magic, 1, 6, amr) != 6 || std::memcmp(magic, kMagic, 6) != 0) {
    std::fclose(amr);
    return 0;
  }
  std::FILE* wav = std::fopen(wavPath, "wb");
  if (!wav) {
    std::fclose(amr);
    return 0;
  }
  // Holds the header's place with zero sizes, so that the samples land behind it.
  writeWAVEHeader(wav, 0);
  void* decoder = Decoder_Interface_init();
  uint8_t frame[kMaxFrameBytes];
  int16_t speech[kFrameSamples];
  int frameLength = 0;
  uint8_t header = 0;
  int frames = 0;
  std::memset(frame, 0, sizeof frame);
  // Only whole frames are decoded: a cut-off or missing first frame is no frame.
  if (readAMRFrameFirst(amr, frame, &frameLength, &header)) {
    std::memset(speech, 0, sizeof speech);
    Decoder_Interface_Decode(decoder, frame, speech, 0);
    std::fwrite(speech, sizeof(int16_t), kFrameSamples, wav);
    ++frames;
    for (;;) {
      // Both buffers are cleared so nothing of the previous frame is left in them.
      std::memset(frame, 0, sizeof frame);
      std::memset(speech, 0, sizeof speech);
      if (!readAMRFrame(amr, frame, frameLength, header)) break;
      Decoder_Interface_Decode(decoder, frame, speech, 0);
      std::fwrite(speech, sizeof(int16_t), kFrameSamples, wav);
      ++frames;
    }
  }
  SystemLog::write("frame = " + std::to_string(frames));
  Decoder_Interface_exit(decoder);
  std::fclose(amr);
  std::fclose(wav);
  // "r+b" keeps the samples, where "wb" would empty the file. The header has the same length as
  // before and overwrites the first one exactly.
  if (std::FILE* update = std::fopen(wavPath, "r+b")) {
    writeWAVEHeader(update, frames);
    std::fclose(update);
  }
  return frames;
}
