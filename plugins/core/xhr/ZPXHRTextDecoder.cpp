#include "plugins/core/xhr/ZPXHRTextDecoder.h"

#include <cerrno>

#include <iconv.h>

namespace {
// Length of the valid UTF-8 sequence starting at s[i]: 0 when invalid, -1 when s ends
// inside a sequence that could still become valid.
int sequenceLength(const std::string& s, size_t i) {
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
  text_.clear();
  pending_.clear();
  invalid_ = false;
}

void ZPXHRTextDecoder::append(const uint8_t* bytes, size_t size) {
  if (invalid_ || size == 0) return;
  std::string input = std::move(pending_);
  pending_.clear();
  input.append(reinterpret_cast<const char*>(bytes), size);
  if (encoding_ == UTF8) appendUTF8(input);
  else appendGB18030(input);
  if (invalid_) {
    text_.clear();
    text_.shrink_to_fit();  // it will never be shown again
    pending_.clear();
  }
}

void ZPXHRTextDecoder::appendUTF8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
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
  text_.append(s, 0, i);
}

void ZPXHRTextDecoder::appendGB18030(const std::string& s) {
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
  text_.append(out, 0, produced);
}
