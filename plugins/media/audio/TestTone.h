/*
 * Builds test audio in memory: sine yields interleaved samples, wavBytes puts a RIFF header in
 * front of them with le writing the numbers, and le32At reads such numbers back. writeFile and
 * readFile move whole files between disk and strings.
 */
#pragma once
// Test helpers: tones as 16-bit samples and the WAV files that hold them. Tests only.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testtone {

// At the default amplitude samples stay within 16384 either way; an amplitude above 1 would not
// fit 16 bits.
inline std::vector<int16_t> sine(double hz, int rate, int channels, double seconds, double amplitude = 0.5) {
  const size_t frames = size_t(std::lround(rate * seconds));
  std::vector<int16_t> out(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[i * channels + c] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * double(i) / rate)));
  return out;
}

// The low byte goes first, so 8000 (0x1F40) in 2 bytes becomes 40 1F.
inline void le(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A canonical WAV; `extraFmtBytes` lengthens the format chunk, `filler` adds a chunk before
// "data".
inline std::string wavBytes(const std::vector<int16_t>& samples, int rate, int channels, int extraFmtBytes = 0,
                            const std::string& filler = "") {
  std::string fmt;
  le(fmt, 1, 2);
  le(fmt, uint32_t(channels), 2);
  le(fmt, uint32_t(rate), 4);
  le(fmt, uint32_t(rate * channels * 2), 4);
  le(fmt, uint32_t(channels * 2), 2);
  le(fmt, 16, 2);
  if (extraFmtBytes) le(fmt, 0, extraFmtBytes);
  std::string body = "WAVEfmt ";
  le(body, uint32_t(fmt.size()), 4);
  body += fmt;
  if (!filler.empty()) {
    body += "LIST";
    le(body, uint32_t(filler.size()), 4);
    body += filler;
    // Chunks start at even offsets: a 3-byte filler is stored with size 3 and followed by one zero
    // byte that its size leaves out.
    if (filler.size() & 1) body.push_back('\0');
  }
  body += "data";
  le(body, uint32_t(samples.size() * 2), 4);
  body.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
  std::string out = "RIFF";
  // The size counts from "WAVE" on: 8000 mono samples with no extras give 36 + 16000 = 16036 in a
  // file of 16044 bytes.
  le(out, uint32_t(body.size()), 4);
  return out + body;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::string readFile(const std::string& path) {
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

inline uint32_t le32At(const std::string& s, size_t at) {
  return uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8) | (uint8_t(s[at + 2]) << 16) | (uint32_t(uint8_t(s[at + 3])) << 24);
}

}  // namespace testtone
