/*
 * Decodes bytes of a numbered character set to UTF-8. stringWithData() sends UTF-8 to the strict
 * check and HZ to its own decoder, and turns other numbers into an iconv name. The HZ decoder
 * handles the escapes itself and passes each two-byte pair to the same iconv routine. An unknown
 * number or a byte that doesn't decode gives nullopt for the whole text.
 */
#include <iconv.h>

#include <string>

#include "platform/foundation/NSStringEncoding.h"

namespace {
// ISO-8859 parts 3 to 16 are numbered after the system's own character-set numbers.
constexpr uint64_t kISOLatinBase = 0x80000200;

std::string iconvName(uint64_t encoding) {
  // Covers parts 3 to 16 except 12. The base plus 5 gives "ISO-8859-5"; parts 1 and 2 have numbers
  // of their own and are found in the switch.
  if (encoding > kISOLatinBase + 2 && encoding <= kISOLatinBase + 16 && encoding != kISOLatinBase + 12)
    return "ISO-8859-" + std::to_string(encoding - kISOLatinBase);
  switch (encoding) {
    case NSStringEncoding::ASCII: return "ASCII";
    case NSStringEncoding::JapaneseEUC: return "EUC-JP";
    case NSStringEncoding::ISOLatin1: return "ISO-8859-1";
    case NSStringEncoding::ShiftJIS: return "SHIFT_JIS";
    case NSStringEncoding::MacOSRoman: return "MACINTOSH";
    case NSStringEncoding::GB18030: return "GB18030";
    case NSStringEncoding::Big5: return "BIG5";
    case NSStringEncoding::ISOLatin2: return "ISO-8859-2";
    case NSStringEncoding::WindowsCP1250: return "CP1250";
    case NSStringEncoding::WindowsCP1251: return "CP1251";
    case NSStringEncoding::WindowsCP1252: return "CP1252";
    case NSStringEncoding::UTF16BigEndian: return "UTF-16BE";
    case NSStringEncoding::DOSLatinUS: return "CP437";
    case NSStringEncoding::EUCKR: return "EUC-KR";
    default: return {};
  }
}

// Strict conversion to UTF-8: any byte that does not decode fails the whole text.
std::optional<std::string> iconvDecode(const std::vector<uint8_t>& data, const char* from) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Reserves four output bytes for each input byte plus a little over; the unused tail is cut off
  // below.
  std::string out(data.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(data.data()));
  size_t inLeft = data.size();
  char* to = out.data();
  size_t toLeft = out.size();
  // The second call, without input, makes iconv write out anything it still holds and must come
  // before the descriptor is closed.
  bool ok = iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) &&
            iconv(cd, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  // Input left over means that the text was not wholly consumed, which counts as a failure.
  if (!ok || inLeft) return std::nullopt;
  out.resize(out.size() - toLeft);
  return out;
}

// HZ (RFC 1843): ASCII until "~{", then GB 2312 pairs written with the high bits cleared
// until "~}"; "~~" is a tilde and "~" before a line break joins the lines.
std::optional<std::string> hzDecode(const std::vector<uint8_t>& data) {
  std::string out;
  // True between "~{" and "~}", where bytes are read in pairs.
  bool gb = false;
  for (size_t i = 0; i < data.size();) {
    uint8_t c = data[i];
    // Tested before the mode, as a tilde introduces an escape in both. Which escapes are legal
    // depends on the mode: "~~" inside a pair section is refused, and so is a lone tilde at the
    // end.
    if (c == '~') {
      if (i + 1 >= data.size()) return std::nullopt;
      uint8_t next = data[i + 1];
      i += 2;
      if (!gb && next == '~') out.push_back('~');
      else if (!gb && next == '\n') continue;
      else if (!gb && next == '{') gb = true;
      else if (gb && next == '}') gb = false;
      else return std::nullopt;
      continue;
    }
    if (!gb) {
      if (c >= 0x80) return std::nullopt;
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // A pair needs two bytes, both from 0x21 to 0x7E.
    if (i + 1 >= data.size() || c < 0x21 || c > 0x7E || data[i + 1] < 0x21 || data[i + 1] > 0x7E) return std::nullopt;
    // Setting the high bits restores the form iconv reads: 0x56 0x50 becomes 0xD6 0xD0, which is
    // 中.
    auto pair = iconvDecode({static_cast<uint8_t>(c | 0x80), static_cast<uint8_t>(data[i + 1] | 0x80)}, "GB2312");
    if (!pair) return std::nullopt;
    out += *pair;
    i += 2;
  }
  return out;
}
}  // namespace

uint64_t NSStringEncoding::isoLatinEncoding(int part) {
  if (part == 1) return ISOLatin1;
  if (part == 2) return ISOLatin2;
  if (part < 3 || part > 16 || part == 12) return 0;
  // Part 5 becomes 0x80000205, the number that iconvName() turns back into the part.
  return kISOLatinBase + part;
}

std::optional<std::string> NSStringEncoding::stringWithData(const std::vector<uint8_t>& data, uint64_t encoding) {
  // UTF-8 and HZ are taken out first because iconvName() has no entry for them and would report
  // them as unknown.
  if (encoding == UTF8) return stringWithUTF8Data(data);
  if (encoding == HZGB2312) return hzDecode(data);
  std::string name = iconvName(encoding);
  if (name.empty()) return std::nullopt;
  return iconvDecode(data, name.c_str());
}
