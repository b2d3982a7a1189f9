/*
 * Reads a page call in one pass from left to right and gives up at the first thing outside the
 * plain form. Reader holds a position in the line; its take methods skip white space and move on
 * only when they match, and read builds the object's grammar from them. Giving up has no side
 * effects for the caller, who can parse the same line again in the general way.
 */
#include "platform/host/PageCallLine.h"

#include <nlohmann/json.hpp>

namespace {
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() {
    skipSpace();
    return at_ == text_.size();
  }
  // The next character after white space, taken when it is `c`.
  bool take(char c) {
    skipSpace();
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool takeWord(std::string_view word) {
    skipSpace();
    // Compares a prefix only: "truex" is taken as true here, and the line is refused afterwards
    // because neither a comma nor a brace follows.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // A text of printable ASCII without escapes; anything else is left to the general parse.
  std::optional<std::string_view> plainText() {
    if (!take('"')) return std::nullopt;
    const size_t start = at_;
    for (; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      // The length is worked out before at_ steps over the closing quote. For "ab" at the start of
      // the line, start is 1, the quote is at 3, the length is 2 and at_ ends at 4.
      if (c == '"') return text_.substr(start, at_++ - start);
      // Bytes from 0x80 up fail whether char is signed (negative, so below 0x20) or unsigned
      // (above 0x7E).
      if (c < 0x20 || c > 0x7E || c == '\\') return std::nullopt;
    }
    return std::nullopt;
  }
  // An array of plain texts read as it stands; any other array by the general parser.
  std::optional<nlohmann::json> array() {
    skipSpace();
    const size_t start = at_;
    if (auto plain = plainTextArray()) return plain;
    // The plain attempt may have passed several items before failing, as in ["a", 1], so the
    // second way starts over from the bracket.
    at_ = start;
    if (!skipValue()) return std::nullopt;
    auto value = nlohmann::json::parse(text_.substr(start, at_ - start), nullptr, false);
    if (value.is_discarded() || !value.is_array()) return std::nullopt;
    return value;
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  std::optional<nlohmann::json> plainTextArray() {
    if (!take('[')) return std::nullopt;
    auto items = nlohmann::json::array();
    // Tested before the loop, which demands a text after the bracket and after each comma; so []
    // is accepted and ["a",] is not.
    if (take(']')) return items;
    do {
      auto item = plainText();
      if (!item) return std::nullopt;
      items.push_back(std::string(*item));
    } while (take(','));
    if (!take(']')) return std::nullopt;
    return items;
  }
  // Past one array or object, by its brackets outside texts; the parser judges the rest.
  bool skipValue() {
    int depth = 0;
    bool inText = false;
    for (; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (inText) {
        // Steps over the escaped character, so \" does not end the text. If the line ends in a
        // backslash, at_ ends up past the end, and the reader must not be used after the failure.
        if (c == '\\') ++at_;
        else if (c == '"') inText = false;
      } else if (c == '"') {
        inText = true;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if ((c == ']' || c == '}') && --depth == 0) {
        ++at_;
        return true;
      }
    }
    return false;
  }

  std::string_view text_;
  size_t at_ = 0;
};
}  // namespace

std::optional<PageCall> PageCallLine::read(std::string_view line) {
  Reader reader(line);
  if (!reader.take('{')) return std::nullopt;
  PageCall call;
  call.args = nullptr;  // no "args": no argument array
  bool page = false, feature = false, action = false, args = false, sync = false;
  const auto text = [&](bool& seen, std::string& into) {
    // A repeated key fails the plain form instead of overwriting the first value.
    if (seen) return false;
    auto value = reader.plainText();
    if (!value) return false;
    into = *value;
    return seen = true;
  };
  do {
    auto key = reader.plainText();
    if (!key || !reader.take(':')) return std::nullopt;
    bool read = false;
    if (*key == "page") read = text(page, call.page);
    else if (*key == "feature") read = text(feature, call.feature);
    else if (*key == "action") read = text(action, call.action);
    else if (*key == "args" && !args) {
      auto value = reader.array();
      if (value) call.args = std::move(*value);
      read = args = value.has_value();
    } else if (*key == "sync" && !sync) {
      call.sync = reader.takeWord("true");
      // When "true" did not match, "false" must, or the line is refused.
      read = sync = call.sync || reader.takeWord("false");
    }
    if (!read) return std::nullopt;
  } while (reader.take(','));
  // A missing page is caught by its being empty; feature and action go by their flags because they
  // may be empty texts.
  if (!reader.take('}') || !reader.atEnd() || call.page.empty() || !feature || !action) return std::nullopt;
  return call;
}
