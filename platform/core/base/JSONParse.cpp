#include "platform/core/base/JSONParse.h"

#include <charconv>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace {
using json = nlohmann::json;

// Reads the plain JSON most texts are (a page call's arguments: short texts, numbers, a few
// levels of arrays and objects) without the library's lexer. It gives up on everything else,
// and the library then decides: escapes, bytes outside ASCII, deep nesting, numbers out of
// range, and every error.
class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool readDocument(json& out) {
    skipSpace();
    if (!readValue(out, 0)) return false;
    skipSpace();
    return at_ == end_;
  }

 private:
  // Deeper text goes to the library, which keeps its own stack: no recursion without bound.
  static constexpr int kMaxDepth = 64;

  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  bool readValue(json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return depth < kMaxDepth && readObject(out, depth + 1);
      case '[':
        return depth < kMaxDepth && readArray(out, depth + 1);
      case '"': {
        std::string text;
        if (!readString(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        return readWord("true", json(true), out);
      case 'f':
        return readWord("false", json(false), out);
      case 'n':
        return readWord("null", json(nullptr), out);
      default:
        return readNumber(out);
    }
  }

  bool readObject(json& out, int depth) {
    out = json::object();
    auto& members = out.get_ref<json::object_t&>();
    return readList('}', [&] {
      std::string key;
      if (!readString(key)) return false;
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      // A repeated key keeps its last value, as the library's does.
      return readValue(members[std::move(key)], depth);
    });
  }

  bool readArray(json& out, int depth) {
    out = json::array();
    auto& items = out.get_ref<json::array_t&>();
    return readList(']', [&] { return readValue(items.emplace_back(), depth); });
  }

  // The items between the opening bracket at hand and `close`, separated by commas.
  template <class ReadItem>
  bool readList(char close, ReadItem readItem) {
    ++at_;
    skipSpace();
    if (take(close)) return true;
    for (;;) {
      if (!readItem()) return false;
      skipSpace();
      if (take(close)) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  // Printable ASCII only; an escape or any other byte is left to the library.
  bool readString(std::string& out) {
    if (!take('"')) return false;
    const char* start = at_;
    for (; at_ != end_; ++at_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out.assign(start, at_);
        ++at_;
        return true;
      }
      if (c < 0x20 || c == '\\' || c >= 0x80) return false;
    }
    return false;
  }

  bool readWord(std::string_view word, json value, json& out) {
    if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    out = std::move(value);
    return true;
  }

  bool isDigit() const { return at_ != end_ && *at_ >= '0' && *at_ <= '9'; }
  void skipDigits() {
    while (isDigit()) ++at_;
  }

  // The library's types: a negative integer is signed, another integer unsigned, the rest a
  // double. A number out of range (an integer the library would read as a double, a double it
  // would refuse) is left to it.
  bool readNumber(json& out) {
    const char* start = at_;
    const bool negative = take('-');
    if (!take('0')) {
      if (!isDigit()) return false;
      skipDigits();
    }
    bool integer = true;
    if (take('.')) {
      if (!isDigit()) return false;
      skipDigits();
      integer = false;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!isDigit()) return false;
      skipDigits();
      integer = false;
    }
    const auto read = [&](auto value) {
      const auto [end, error] = std::from_chars(start, at_, value);
      if (error != std::errc() || end != at_) return false;
      out = value;
      return true;
    };
    return integer ? (negative ? read(int64_t{}) : read(uint64_t{})) : read(0.0);
  }

  const char* at_;
  const char* const end_;
};
}  // namespace

json vn_parseJSON(std::string_view text) {
  json value;
  if (PlainReader(text).readDocument(value)) return value;
  return json::parse(text.data(), text.data() + text.size(), nullptr, false);
}
