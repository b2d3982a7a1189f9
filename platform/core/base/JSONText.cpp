#include "platform/core/base/JSONText.h"

#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

namespace {
constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

// Whether any of the eight bytes needs an escape: below 0x20, a quote or a backslash.
bool needsEscape(uint64_t word) {
  const auto has = [word](uint64_t byte) {
    const uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & kHighs;
  };
  const uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;
  return control | has('"') | has('\\');
}
}  // namespace

std::string vn_JSONText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void vn_appendJSONStringContent(std::string& out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  const char* const data = text.data();
  size_t run = 0, i = 0;
  while (i < text.size()) {
    // Most text needs no escape: skip it eight bytes at a time.
    uint64_t word;
    if (i + 8 <= text.size() && (std::memcpy(&word, data + i, 8), !needsEscape(word))) {
      i += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(data[i]);
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out.append(data + run, i - run);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    run = ++i;
  }
  out.append(data + run, text.size() - run);
}
