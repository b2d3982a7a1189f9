/*
 * Offers two levels of percent-encoding: one for whole URLs, done byte by byte here, and a
 * stricter one for single values, left to NSStringEncoding.
 */
#include "platform/core/base/VNURLEncode.h"

#include <cctype>
#include <string_view>

#include "platform/foundation/NSStringEncoding.h"

namespace {
// The cast matters because isxdigit is undefined for negative char values, which non-ASCII bytes
// can be.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool keeps(unsigned char c) {
  if (std::isalnum(c)) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}
}  // namespace

std::string vn_URLEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only a "%" with two hex digits after it stays; its digits then pass as ordinary characters.
    // The "%" ending "100%" becomes "%25".
    if (keeps(c) || (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string URLEncodedStringEx(const std::string& text) { return NSStringEncoding::stringByAddingPercentEncoding(text, ""); }
