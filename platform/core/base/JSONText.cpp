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

size_t vn_JSONStringContentLength(std::string_view text) {
  const char* const data = text.data();
  size_t length = text.size(), i = 0;
  while (i < text.size()) {
    uint64_t word;
    if (i + 8 <= text.size() && (std::memcpy(&word, data + i, 8), !needsEscape(word))) {
      i += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(data[i++]);
    if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') length += 1;
    else if (c < 0x20) length += 5;
  }
  return length;
}

char* vn_writeJSONStringContent(char* out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  const char* const data = text.data();
  size_t run = 0, i = 0;
  const auto put = [&out](const char* from, size_t size) {
    if (size) std::memcpy(out, from, size);
    out += size;
  };
  while (i < text.size()) {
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
    put(data + run, i - run);
    switch (c) {
      case '"': put("\\\"", 2); break;
      case '\\': put("\\\\", 2); break;
      case '\b': put("\\b", 2); break;
      case '\f': put("\\f", 2); break;
      case '\n': put("\\n", 2); break;
      case '\r': put("\\r", 2); break;
      case '\t': put("\\t", 2); break;
      default: {
        const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        put(escape, 6);
      }
    }
    run = ++i;
  }
  put(data + run, text.size() - run);
  return out;
}
