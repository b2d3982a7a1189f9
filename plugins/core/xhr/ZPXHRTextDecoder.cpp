#include "plugins/core/xhr/ZPXHRTextDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <iconv.h>
#include <sys/mman.h>

#include <nlohmann/json.hpp>

#include "platform/core/base/JSONText.h"

namespace {
constexpr size_t kSmallestBlock = 4096;
// Large blocks are mapped in huge pages where the system allows it: the first touch of a
// large body's pages one 4 KiB page at a time costs more than receiving it.
constexpr size_t kHugePage = 2 * 1024 * 1024, kHugeBlock = 4 * kHugePage;

std::shared_ptr<char[]> newBlock(size_t bytes) {
  if (bytes >= kHugeBlock) {
    const size_t mapped = bytes + kHugePage;  // room to start on a huge-page boundary
    void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map != MAP_FAILED) {
      const auto start = (reinterpret_cast<uintptr_t>(map) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
      auto* block = reinterpret_cast<char*>(start);
      ::madvise(block, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);  // a hint: plain pages when refused
      return std::shared_ptr<char[]>(block, [map, mapped](char*) { ::munmap(map, mapped); });
    }
  }
  return std::shared_ptr<char[]>(new char[bytes]);  // not zeroed: untouched pages stay unused
}

// Length of the valid UTF-8 sequence starting at s[i]: 0 when invalid, -1 when s ends
// inside a sequence that could still become valid.
int sequenceLength(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  int length;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
  else if (b0 == 0xE0) length = 3, lo = 0xA0;
  else if (b0 == 0xED) length = 3, hi = 0x9F;  // no surrogates
  else if (b0 >= 0xE1 && b0 <= 0xEF) length = 3;
  else if (b0 == 0xF0) length = 4, lo = 0x90;
  else if (b0 == 0xF4) length = 4, hi = 0x8F;  // nothing past U+10FFFF
  else if (b0 >= 0xF1 && b0 <= 0xF3) length = 4;
  else return 0;
  for (int k = 1; k < length; ++k) {
    if (i + k >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
  }
  return length;
}
}  // namespace

ZPXHRTextDecoder::ZPXHRTextDecoder(Encoding encoding) : encoding_(encoding) {}

ZPXHRTextDecoder::~ZPXHRTextDecoder() { closeConverter(); }

void ZPXHRTextDecoder::closeConverter() {
  if (converter_) iconv_close(static_cast<iconv_t>(converter_));
  converter_ = nullptr;
}

void ZPXHRTextDecoder::reset(Encoding encoding) {
  closeConverter();
  encoding_ = encoding;
  block_.reset();  // messages may still hold the old one
  size_ = capacity_ = 0;
  pending_.clear();
  invalid_ = false;
}

void ZPXHRTextDecoder::reserve(size_t bytes) {
  if (bytes <= capacity_ || invalid_) return;
  std::shared_ptr<char[]> larger = newBlock(bytes);
  if (size_) std::memcpy(larger.get(), block_.get(), size_);
  block_ = std::move(larger);
  capacity_ = bytes;
}

void ZPXHRTextDecoder::appendEscaped(std::string_view text) {
  if (text.empty()) return;
  // Escapes make at most six bytes of one; only near the end of the room is it counted.
  if (capacity_ - size_ < text.size() * 6) {
    const size_t needed = size_ + vn_JSONStringContentLength(text);
    if (needed > capacity_) reserve(std::max({needed, capacity_ * 2, kSmallestBlock}));
  }
  size_ = static_cast<size_t>(vn_writeJSONStringContent(block_.get() + size_, text) - block_.get());
}

std::string ZPXHRTextDecoder::text() const {
  std::string quoted;
  quoted.reserve(size_ + 2);
  quoted.append("\"").append(textAsJSONStringContent()).append("\"");
  return nlohmann::json::parse(quoted).get<std::string>();
}

void ZPXHRTextDecoder::append(const uint8_t* bytes, size_t size) {
  if (invalid_ || size == 0) return;
  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  std::string joined;  // only when a character was cut at the end of the last piece
  if (!pending_.empty()) {
    joined = std::move(pending_);
    pending_.clear();
    joined.append(input);
    input = joined;
  }
  if (encoding_ == UTF8) appendUTF8(input);
  else appendGB18030(input);
  if (invalid_) {
    block_.reset();  // it will never be shown again
    size_ = capacity_ = 0;
    pending_.clear();
  }
}

void ZPXHRTextDecoder::appendUTF8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    uint64_t word;
    if (i + 8 <= s.size() && (std::memcpy(&word, s.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;  // eight ASCII bytes
      continue;
    }
    int length = sequenceLength(s, i);
    if (length == 0) {
      invalid_ = true;
      return;
    }
    if (length < 0) {
      pending_ = s.substr(i);
      break;
    }
    i += static_cast<size_t>(length);
  }
  appendEscaped(s.substr(0, i));
}

void ZPXHRTextDecoder::appendGB18030(std::string_view s) {
  if (!converter_) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      invalid_ = true;
      return;
    }
    converter_ = cd;
  }
  auto cd = static_cast<iconv_t>(converter_);
  char* in = const_cast<char*>(s.data());
  size_t inLeft = s.size();
  std::string out;
  out.resize(s.size() * 2 + 16);  // UTF-8 takes at most 1.5 times the GB18030 bytes
  size_t produced = 0;
  while (inLeft > 0) {
    char* outPtr = out.data() + produced;
    size_t outLeft = out.size() - produced;
    size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    produced = out.size() - outLeft;
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else if (errno == EINVAL) {
      pending_.assign(in, inLeft);  // ends inside a character
      break;
    } else {
      invalid_ = true;
      return;
    }
  }
  appendEscaped(std::string_view(out.data(), produced));  // iconv writes valid UTF-8
}
