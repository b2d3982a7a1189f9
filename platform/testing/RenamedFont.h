#pragma once
// Tests: a font file no machine has installed, made from the system's DejaVu Sans Mono
// (package fonts-dejavu-core, free licence that asks for a new name on changed copies) by
// renaming its family in the name table to `family`, 16 letters like the original (so every
// offset holds). Answers false when the source font is missing or the name has another length.
#include <fstream>
#include <iterator>
#include <string>

namespace vexo_test {
inline constexpr const char* kSampleFontFamily = "Vexo Sample Mono";

inline void replaceAll(std::string& data, const std::string& from, const std::string& to) {
  for (size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + to.size()))
    data.replace(at, from.size(), to);
}

inline std::string utf16be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += '\0', out += c;
  return out;
}

inline bool writeRenamedFont(const std::string& path, const std::string& family = kSampleFontFamily) {
  if (family.size() != 16) return false;
  std::string postScript;  // the PostScript name: no spaces, 14 letters
  for (char c : family)
    if (c != ' ') postScript += c;
  postScript.resize(14, 'X');
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"DejaVu Sans Mono", family},
                                 {"DejaVuSansMono", postScript}}) {
    replaceAll(data, from, to);
    replaceAll(data, utf16be(from), utf16be(to));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), std::streamsize(data.size()));
  return bool(out);
}
}  // namespace vexo_test
