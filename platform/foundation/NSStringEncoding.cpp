/*
 * Converts between text and bytes by hand-written scans. utf8SequenceAt() decides what counts as
 * valid UTF-8 for the strict check, the lossy conversion and the result of percent decoding. The
 * strict decoders give up at the first bad input and return nullopt, never a partial result, while
 * the lossy conversion substitutes and goes on.
 */
#include "platform/foundation/NSStringEncoding.h"

#include <cstring>

namespace {
constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Length of the valid UTF-8 sequence at `i`, or 0.
size_t utf8SequenceAt(const unsigned char* s, size_t n, size_t i) {
  unsigned char c = s[i];
  if (c < 0x80) return 1;
  size_t len;
  uint32_t cp;
  if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
  else return 0;
  // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
  // is refused without reading past it.
  if (i + len > n) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  // The smallest code point that needs each length, indexed by length. C0 AF decodes to 0x2F,
  // below 0x80, and is refused as overlong; ED A0 80 gives 0xD800, a surrogate, and is refused
  // too.
  static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int base64Value(char c) {
  // strchr() also finds the terminating zero, so a zero byte must be ruled out first or it would
  // get the value 64.
  const char* at = c ? std::strchr(kBase64, c) : nullptr;
  return at ? static_cast<int>(at - kBase64) : -1;
}
}  // namespace

bool NSStringEncoding::isValidUTF8(const std::string& bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < bytes.size();) {
    size_t len = utf8SequenceAt(s, bytes.size(), i);
    if (!len) return false;
    i += len;
  }
  return true;
}

std::optional<std::string> NSStringEncoding::stringWithUTF8Data(const std::vector<uint8_t>& data) {
  std::string text(data.begin(), data.end());
  if (!isValidUTF8(text)) return std::nullopt;
  return text;
}

std::vector<uint8_t> NSStringEncoding::dataUsingUTF8Lossy(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<uint8_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t len = utf8SequenceAt(s, text.size(), i);
    if (len) {
      out.insert(out.end(), s + i, s + i + len);
      i += len;
    } else {
      out.insert(out.end(), {0xEF, 0xBF, 0xBD});
      // Advances one byte, not a whole sequence, so good bytes after a broken lead survive: in
      // "a", C3, "(b" the "(" is kept.
      ++i;
    }
  }
  return out;
}

std::optional<std::string> NSStringEncoding::stringByRemovingPercentEncoding(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must exist: for "%2", i is 0 and 2 >= 2 fails the text.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  // Validity is judged after all escapes are joined, since one character may span several:
  // %E4%BD%A0 is a single character.
  if (!isValidUTF8(out)) return std::nullopt;
  return out;
}

std::string NSStringEncoding::stringByAddingPercentEncoding(const std::string& text, const std::string& allowed) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    // A zero byte is escaped even if `allowed` contains one.
    if (unreserved || (c && allowed.find(static_cast<char>(c)) != std::string::npos)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high half comes first, so 0xC3 becomes "%C3".
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string NSStringEncoding::base64EncodedString(const std::vector<uint8_t>& data) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((data.size() + 2) / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3) {
    // Three bytes fill 24 bits that are read back as four 6-bit indexes, with absent bytes as
    // zero. "f" is 0x66, so n is 0x660000, the indexes are 25 and 32, and the output is "Zg==".
    uint32_t n = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < data.size()) n |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < data.size()) n |= data[i + 2];
    out.push_back(kBase64[(n >> 18) & 63]);
    out.push_back(kBase64[(n >> 12) & 63]);
    out.push_back(i + 1 < data.size() ? kBase64[(n >> 6) & 63] : '=');
    out.push_back(i + 2 < data.size() ? kBase64[n & 63] : '=');
  }
  return out;
}

std::optional<std::vector<uint8_t>> NSStringEncoding::dataFromBase64String(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      // Padding counts only in the last two places of the last group. Elsewhere "=" falls through
      // to base64Value(), which gives -1, so "Z===" is refused.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad) return std::nullopt;  // data after padding
      v[k] = base64Value(c);
      if (v[k] < 0) return std::nullopt;
    }
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<uint8_t>(n >> 16));
    // Each "=" stands for one byte less: "Zg==" has two and yields one byte.
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}
