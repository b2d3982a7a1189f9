/*
 * Finds calls by name in source text and collects their keys, without parsing C++, so
 * commented-out calls count too. literalKeysPassedTo cuts out the text up to the matching bracket,
 * keysOf decides whether it is one key or a choice of two, and literalAt steps over string
 * literals for both. formatPlaceholders is separate and works on a single text.
 */
#include "platform/testing/SourceKeys.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {
// The cast matters: isalnum is undefined for negative char values, which bytes outside ASCII can
// have.
bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The literal starting at `at` (its opening quote), unescaped; `at` ends past its closing quote.
std::string literalAt(const std::string& s, size_t& at) {
  std::string out;
  for (++at; at < s.size() && s[at] != '"'; ++at) {
    // A backslash takes the next character with it, so an escaped quote does not end the literal.
    // Apart from n and t, that character stands for itself.
    if (s[at] == '\\' && at + 1 < s.size()) {
      const char e = s[++at];
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else {
      out += s[at];
    }
  }
  // Without a closing quote this leaves the position one past the size, so callers must test with
  // < and not for equality.
  ++at;
  return out;
}

// The keys of one call's argument text: literals, when nothing else but a choice surrounds them.
std::vector<std::string> keysOf(const std::string& argument) {
  std::vector<std::string> literals;
  std::string rest;
  for (size_t i = 0; i < argument.size();) {
    if (argument[i] == '"') {
      literals.push_back(literalAt(argument, i));
      rest += '"';
    } else {
      rest += argument[i++];
    }
  }
  // Each literal was reduced to one quote mark, so c ? "a" : "b" is matched as c ? " : ". An
  // argument such as x + "a", or a second parameter, fits neither pattern and gives no keys.
  static const std::regex whole(R"(\s*"\s*)"), choice(R"([^"?:]*\?\s*"\s*:\s*"\s*)");
  if ((literals.size() == 1 && std::regex_match(rest, whole)) || (literals.size() == 2 && std::regex_match(rest, choice)))
    return literals;
  return {};
}
}  // namespace

std::set<std::string> literalKeysPassedTo(const std::string& function, const std::vector<std::string>& folders) {
  std::set<std::string> keys;
  for (const auto& folder : folders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VEXO_SOURCE_DIR) + "/" + folder)) {
      const auto name = entry.path().filename().string();
      if (entry.path().extension() != ".cpp" || name.ends_with("_test.cpp")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      const std::string call = function + "(";
      for (size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + 1)) {
        // When looking for tr, this skips the tr( inside str(.
        if (at > 0 && identifierChar(s[at - 1])) continue;
        size_t i = at + call.size();
        int depth = 1;
        std::string argument;
        while (i < s.size() && depth > 0) {
          if (s[i] == '"') {
            // The literal is copied raw: its brackets do not change the depth, and keysOf
            // unescapes it just once.
            const size_t start = i;
            literalAt(s, i);
            argument += s.substr(start, i - start);
            continue;
          }
          if (s[i] == '(') ++depth;
          if (s[i] == ')' && --depth == 0) break;
          argument += s[i++];
        }
        for (auto& key : keysOf(argument)) keys.insert(std::move(key));
      }
    }
  }
  return keys;
}

std::vector<std::string> formatPlaceholders(const std::string& text) {
  // The %% alternative consumes both signs, so %%d gives nothing, while 5%% of %d gives %d.
  static const std::regex placeholder(R"(%(%|[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l|z|j|t|L)?[@diouxXeEfgGcsp]))");
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
    if ((*it)[0] != "%%") found.push_back((*it)[0]);
  return found;
}
