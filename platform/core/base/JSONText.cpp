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

// Hands `emit` the escaped form of `text` as pieces in order: runs of text that need no
// escape, and each escape. The one scanner behind appending, measuring and writing in place.
template <class Emit>
void forEachPiece(std::string_view text, Emit&& emit) {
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
    emit(data + run, i - run);
    switch (c) {
      case '"': emit("\\\"", 2); break;
      case '\\': emit("\\\\", 2); break;
      case '\b': emit("\\b", 2); break;
      case '\f': emit("\\f", 2); break;
      case '\n': emit("\\n", 2); break;
      case '\r': emit("\\r", 2); break;
      case '\t': emit("\\t", 2); break;
      default: {
        const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        emit(escape, 6);
      }
    }
    run = ++i;
  }
  emit(data + run, text.size() - run);
}
}  // namespace

std::string vn_JSONText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void vn_appendJSONStringContent(std::string& out, std::string_view text) {
  forEachPiece(text, [&out](const char* from, size_t size) { out.append(from, size); });
}

size_t vn_JSONStringContentLength(std::string_view text) {
  size_t length = 0;
  forEachPiece(text, [&length](const char*, size_t size) { length += size; });
  return length;
}

char* vn_writeJSONStringContent(char* out, std::string_view text) {
  forEachPiece(text, [&out](const char* from, size_t size) {
    if (size) std::memcpy(out, from, size);
    out += size;
  });
  return out;
}
