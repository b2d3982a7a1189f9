/*
 * Picks the text encoding for bytes that carry no label. One walk over the bytes rules out UTF-8,
 * Shift_JIS and ISO-8859-1 independently and gathers counts, from which an answer may follow. Both
 * public guesses start with that walk and differ only when it gives no answer: one takes the first
 * encoding still possible, the other asks uchardet and maps the name it returns. No state is kept
 * between calls.
 */
#include "plugins/barcode/BarcodeStringUtils.h"

#include <uchardet.h>

#include <cstdio>
#include <optional>

#include "platform/barcode/BarcodeDecodeHints.h"
#include "platform/foundation/NSStringEncoding.h"

namespace {
using E = NSStringEncoding;

// What the byte walk leaves: a settled answer, or which of the three encodings are possible.
struct Heuristics {
  // Empty when the walk could not decide; the three flags then say what is left.
  std::optional<uint64_t> answer;
  bool canBeISO88591 = true;
  bool canBeShiftJIS = true;
  bool canBeUTF8 = true;
};

Heuristics runHeuristics(const std::vector<uint8_t>& bytes, const BarcodeDecodeHints& hints) {
  Heuristics h;
  // An encoding named in the hints wins without a look at the bytes; 0 means none was named.
  if (hints.encoding() != 0) {
    h.answer = hints.encoding();
    return h;
  }
  const uint64_t system = E::systemEncoding();
  // On a Japanese system Shift_JIS wins whenever it is still possible and UTF-8 was not chosen,
  // without the runs of three asked for elsewhere.
  const bool assumeShiftJIS = system == E::ShiftJIS || system == E::JapaneseEUC;
  const size_t length = bytes.size();
  // The BytesLeft counters hold how many bytes the current character still needs; the others count
  // characters or runs.
  int utf2BytesChars = 0, utf3BytesChars = 0, utf4BytesChars = 0, utf8BytesLeft = 0;
  int sjisBytesLeft = 0, sjisKatakanaChars = 0;
  int sjisCurKatakanaWordLength = 0, sjisCurDoubleBytesWordLength = 0;
  int sjisMaxKatakanaWordLength = 0, sjisMaxDoubleBytesWordLength = 0;
  int isoHighOther = 0;
  // A mark with nothing after it fails this length test, but still counts below as one three-byte
  // character and so gives UTF-8 too.
  const bool utf8bom = length > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;

  for (size_t i = 0; i < length && (h.canBeISO88591 || h.canBeShiftJIS || h.canBeUTF8); ++i) {
    const int value = bytes[i];
    if (h.canBeUTF8) {
      if (utf8BytesLeft > 0) {
        // Only the top bit of a following byte is checked, so some invalid UTF-8 passes, such as
        // 0xD6 0xD0.
        if ((value & 0x80) == 0) h.canBeUTF8 = false;
        else --utf8BytesLeft;
      } else if ((value & 0x80) != 0) {
        if ((value & 0x40) == 0) {
          h.canBeUTF8 = false;
        } else {
          // Each further length bit in the lead byte adds one byte to wait for: 0xC3 waits for 1,
          // 0xE6 for 2 and 0xF0 for 3. A lead of 0xF8 or above rules UTF-8 out.
          ++utf8BytesLeft;
          if ((value & 0x20) == 0) {
            ++utf2BytesChars;
          } else {
            ++utf8BytesLeft;
            if ((value & 0x10) == 0) {
              ++utf3BytesChars;
            } else {
              ++utf8BytesLeft;
              if ((value & 0x08) == 0) ++utf4BytesChars;
              else h.canBeUTF8 = false;
            }
          }
        }
      }
    }
    if (h.canBeISO88591) {
      // 0x80 to 0x9F are control codes in ISO-8859-1. The symbols from 0xA0 to 0xBF, with 0xD7 and
      // 0xF7, remain possible but are counted, as many of them make Shift_JIS likelier.
      if (value > 0x7F && value < 0xA0) h.canBeISO88591 = false;
      else if (value > 0x9F && (value < 0xC0 || value == 0xD7 || value == 0xF7)) ++isoHighOther;
    }
    if (h.canBeShiftJIS) {
      if (sjisBytesLeft > 0) {
        // A second byte must lie in 0x40 to 0xFC, leaving out 0x7F.
        if (value < 0x40 || value == 0x7F || value > 0xFC) h.canBeShiftJIS = false;
        else --sjisBytesLeft;
      } else if (value == 0x80 || value == 0xA0 || value > 0xEF) {
        h.canBeShiftJIS = false;
      } else if (value > 0xA0 && value < 0xE0) {
        // 0xA1 to 0xDF are single-byte katakana; one ends a run of double-byte characters.
        ++sjisKatakanaChars;
        sjisCurDoubleBytesWordLength = 0;
        ++sjisCurKatakanaWordLength;
        if (sjisCurKatakanaWordLength > sjisMaxKatakanaWordLength) sjisMaxKatakanaWordLength = sjisCurKatakanaWordLength;
      } else if (value > 0x7F) {
        // The run grows at the lead byte, and the second byte leaves it alone: 93 FA 96 7B 8C EA
        // makes a run of 3.
        ++sjisBytesLeft;
        sjisCurKatakanaWordLength = 0;
        ++sjisCurDoubleBytesWordLength;
        if (sjisCurDoubleBytesWordLength > sjisMaxDoubleBytesWordLength)
          sjisMaxDoubleBytesWordLength = sjisCurDoubleBytesWordLength;
      } else {
        sjisCurKatakanaWordLength = 0;
        sjisCurDoubleBytesWordLength = 0;
      }
    }
  }
  // Data that ends in the middle of a character rules the encoding out.
  if (h.canBeUTF8 && utf8BytesLeft > 0) h.canBeUTF8 = false;
  if (h.canBeShiftJIS && sjisBytesLeft > 0) h.canBeShiftJIS = false;

  // Pure ASCII is also valid UTF-8, so at least one multi-byte character or a byte order mark is
  // required here.
  if (h.canBeUTF8 && (utf8bom || utf2BytesChars + utf3BytesChars + utf4BytesChars > 0)) {
    h.answer = E::UTF8;
  } else if (h.canBeShiftJIS &&
             (assumeShiftJIS || sjisMaxKatakanaWordLength >= 3 || sjisMaxDoubleBytesWordLength >= 3)) {
    h.answer = E::ShiftJIS;
  } else if (h.canBeISO88591 && h.canBeShiftJIS) {
    // Shift_JIS needs exactly two katakana side by side, or symbols in at least a tenth of the
    // bytes: one in 4 bytes gives 10 >= 4. Empty input gives 0 >= 0 and so Shift_JIS too. If
    // Shift_JIS is ruled out, this branch is not reached and the answer stays empty.
    h.answer = (sjisMaxKatakanaWordLength == 2 && sjisKatakanaChars == 2) || isoHighOther * 10 >= static_cast<int>(length)
                   ? E::ShiftJIS
                   : E::ISOLatin1;
  }
  return h;
}

// Sets detectorMade to false when no detector could be created, which the caller must tell apart
// from an empty name, the sign of no match.
std::string detectedName(const std::vector<uint8_t>& bytes, bool& detectorMade) {
  uchardet_t detector = uchardet_new();
  detectorMade = detector != nullptr;
  if (!detector) return {};
  // A failure is only logged; the detector is still closed and asked for a name.
  if (uchardet_handle_data(detector, reinterpret_cast<const char*>(bytes.data()), bytes.size()) != 0) {
    std::fputs("barcode分析编码失败！\n", stdout);
    std::fflush(stdout);
  }
  uchardet_data_end(detector);
  const char* name = uchardet_get_charset(detector);
  // Copied before the detector is deleted, because the name's storage belongs to it.
  std::string result = name ? name : "";
  uchardet_delete(detector);
  return result;
}
}  // namespace

uint64_t BarcodeStringUtils::guessEncoding(const std::vector<uint8_t>& bytes, const BarcodeDecodeHints& hints) {
  auto h = runHeuristics(bytes, hints);
  if (h.answer) return *h.answer;
  if (h.canBeISO88591) return E::ISOLatin1;
  if (h.canBeShiftJIS) return E::ShiftJIS;
  if (h.canBeUTF8) return E::UTF8;
  return E::systemEncoding();
}

uint64_t BarcodeStringUtils::uchardetGuessEncoding(const std::vector<uint8_t>& bytes, const BarcodeDecodeHints& hints,
                                                   bool autoDecodeCharset, std::string& charset) {
  auto h = runHeuristics(bytes, hints);
  if (h.answer) return *h.answer;
  bool detectorMade = false;
  std::string name = detectedName(bytes, detectorMade);
  // Leaves charset untouched, as no name was detected.
  if (!detectorMade) return E::systemEncoding();
  std::string reported;
  uint64_t encoding = encodingForDetectedName(name, reported);
  // Appends and never clears, so a caller passing the same string for several segments collects
  // the names in a row.
  if (autoDecodeCharset) charset += reported;
  return encoding;
}

uint64_t BarcodeStringUtils::encodingForDetectedName(const std::string& name, std::string& reported) {
  // Tested in this order, case-sensitively: "ISO" covers the ISO-8859 and ISO-2022 families.
  struct Row {
    const char* contains;
    uint64_t encoding;
    const char* reported;
  };
  static const Row rows[] = {{"GB18030", E::GB18030, "GB2312"}, {"HZ-GB-2312", E::HZGB2312, ""},
                             {"BIG5", E::Big5, "BIG5"},         {"UTF-8", E::UTF8, "UTF-8"},
                             {"ISO", E::ISOLatin1, ""},         {"SHIFT_JIS", E::ShiftJIS, ""}};
  // Cleared first so that a name matching no row does not leave the caller's old value behind.
  reported.clear();
  for (const auto& row : rows) {
    // A match anywhere in the name is enough: ISO-8859-7 hits the ISO row and is read as
    // ISO-8859-1.
    if (name.find(row.contains) == std::string::npos) continue;
    reported = row.reported;
    return row.encoding;
  }
  return E::systemEncoding();
}

std::vector<uint64_t> BarcodeStringUtils::fallbackEncodings() {
  return {E::ISOLatin1, E::ShiftJIS, E::UTF8, E::systemEncoding()};
}
