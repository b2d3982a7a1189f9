/*
 * Fans sound blocks out to registered listeners and keeps the record permission with its scripted
 * prompt. feedTone and feedWAVFile each build one whole MicrophoneBlock and pass it to feed, which
 * calls the listeners before it returns. One mutex guards the shared state but is not held during
 * those calls.
 */
#include "platform/device/Microphone.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "platform/foundation/FileUtil.h"

Microphone& Microphone::current() {
  static Microphone microphone;
  return microphone;
}

Microphone::Permission Microphone::permission() const {
  std::lock_guard lock(mutex_);
  return permission_;
}

void Microphone::setPermission(Permission permission) {
  std::lock_guard lock(mutex_);
  permission_ = permission;
}

bool Microphone::promptAnswer() const {
  std::lock_guard lock(mutex_);
  return promptAnswer_;
}

void Microphone::setPromptAnswer(bool granted) {
  std::lock_guard lock(mutex_);
  promptAnswer_ = granted;
}

int Microphone::promptsShown() const {
  std::lock_guard lock(mutex_);
  return promptsShown_;
}

bool Microphone::askUser() {
  std::lock_guard lock(mutex_);
  ++promptsShown_;
  permission_ = promptAnswer_ ? Permission::Authorized : Permission::Denied;
  return promptAnswer_;
}

int Microphone::addListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_[nextToken_] = std::move(listener);
  return nextToken_++;
}

void Microphone::removeListener(int token) {
  std::lock_guard lock(mutex_);
  listeners_.erase(token);
}

void Microphone::feed(const MicrophoneBlock& block) {
  // The listeners are copied so that one may add or remove listeners, or feed again, without
  // deadlocking on the non-recursive mutex. One removed during a feed can still get that block.
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    for (auto& [token, listener] : listeners_) listeners.push_back(listener);
  }
  for (auto& listener : listeners) listener(block);
}

void Microphone::feedTone(double hz, double seconds, int sampleRate, int channels, double amplitude) {
  if (sampleRate <= 0 || channels < 1 || seconds <= 0) return;
  MicrophoneBlock block;
  block.sampleRate = sampleRate;
  block.channels = channels;
  const size_t frames = size_t(std::llround(seconds * sampleRate));
  block.samples.resize(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i) {
    auto v = int16_t(std::lround(std::clamp(amplitude, 0.0, 1.0) * 32767 * std::sin(2 * M_PI * hz * double(i) / sampleRate)));
    for (int c = 0; c < channels; ++c) block.samples[i * size_t(channels) + size_t(c)] = v;
  }
  feed(block);
}

bool Microphone::feedWAVFile(const std::string& path) {
  const auto read = readFileBytes(path);
  if (!read) return false;
  const std::string bytes(read->begin(), read->end());
  // WAV numbers are little-endian: the bytes 0x80 0xBB give 0xBB80, or 48000. The casts to uint8_t
  // keep a byte above 0x7F from being sign-extended.
  auto u16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | (uint32_t(uint8_t(bytes[at + 1])) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
  MicrophoneBlock block;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t length = u32(at + 4), body = at + 8;
    // Only a data chunk may claim more bytes than the file holds; it is cut below to what is
    // there.
    if (body + length > bytes.size() && id != "data") return false;
    if (id == "fmt " && length >= 16) {
      if (u16(body) != 1 || u16(body + 14) != 16) return false;  // 16-bit linear PCM only
      block.channels = int(u16(body + 2));
      block.sampleRate = int(u32(body + 4));
      haveFormat = block.channels > 0 && block.sampleRate > 0;
    } else if (id == "data") {
      // This also keeps a zero channel count from reaching the modulo below.
      if (!haveFormat) return false;
      const size_t available = std::min(length, bytes.size() - body) / 2;
      // Drops a trailing partial frame: 7 bytes in stereo make 3 whole samples, of which 2 are
      // kept.
      block.samples.resize(available - available % size_t(block.channels));
      std::memcpy(block.samples.data(), bytes.data() + body, block.samples.size() * 2);
      feed(block);
      return true;
    }
    // Chunks are padded to an even size, so a length of 5 moves on by 6.
    at = body + length + (length & 1);
  }
  return false;
}

// nextToken_ keeps counting, so a token from before the reset can't remove a listener added after
// it.
void Microphone::reset() {
  std::lock_guard lock(mutex_);
  permission_ = Permission::NotDetermined;
  promptAnswer_ = true;
  promptsShown_ = 0;
  listeners_.clear();
}
