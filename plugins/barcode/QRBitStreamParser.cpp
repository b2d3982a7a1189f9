/*
 * Turns a QR symbol's data codewords into text. A loop reads a four-bit mode, then hands the bit
 * source to the decoder for that kind of segment, which appends to one shared result string. The
 * bit source only moves forward, so each step must consume exactly its own bits or the next mode
 * is misread. ECI and FNC1 segments add no text but change how later segments are read. A failed
 * segment fails the whole symbol, and a detected character-set name goes after the complete text.
 */
#include "plugins/barcode/QRBitStreamParser.h"

#include "platform/barcode/BarcodeBitSource.h"
#include "platform/barcode/BarcodeCharacterSetECI.h"
#include "platform/barcode/BarcodeReader.h"
#include "platform/foundation/NSStringEncoding.h"
#include "plugins/barcode/BarcodeStringUtils.h"

namespace {
// A character's position is its code value, so the order must not change; there are 45 characters.
constexpr char kAlphanumericChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
constexpr int kGB2312Subset = 1;

enum class Mode { Terminator, Numeric, Alphanumeric, StructuredAppend, Byte, FNC1First, ECI, Kanji, FNC1Second, Hanzi };

// Unassigned patterns such as 0x6 give nullopt, which the caller turns into a format error.
std::optional<Mode> modeForBits(int64_t bits) {
  switch (bits) {
    case 0x0: return Mode::Terminator;
    case 0x1: return Mode::Numeric;
    case 0x2: return Mode::Alphanumeric;
    case 0x3: return Mode::StructuredAppend;
    case 0x4: return Mode::Byte;
    case 0x5: return Mode::FNC1First;
    case 0x7: return Mode::ECI;
    case 0x8: return Mode::Kanji;
    case 0x9: return Mode::FNC1Second;
    case 0xD: return Mode::Hanzi;
    default: return std::nullopt;
  }
}

// Width of a segment's character count for versions 1-9, 10-26 and 27-40.
int countBits(Mode mode, int version) {
  static constexpr int kNumeric[] = {10, 12, 14}, kAlphanumeric[] = {9, 11, 13}, kByte[] = {8, 16, 16},
                       kDoubleByte[] = {8, 10, 12};
  // A byte segment's count takes 8 bits in version 9 and 16 in version 10; a wrong width would
  // shift everything after it.
  const int band = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  switch (mode) {
    case Mode::Numeric: return kNumeric[band];
    case Mode::Alphanumeric: return kAlphanumeric[band];
    case Mode::Byte: return kByte[band];
    case Mode::Kanji:
    case Mode::Hanzi: return kDoubleByte[band];
    default: return 0;
  }
}

// Bytes in `encoding`, or in the first fallback that takes them, so no segment is lost.
std::string decodeBytes(const std::vector<uint8_t>& bytes, uint64_t encoding) {
  if (auto text = NSStringEncoding::stringWithData(bytes, encoding)) return *text;
  for (uint64_t fallback : BarcodeStringUtils::fallbackEncodings()) {
    // This one has just failed, so it is not tried again.
    if (fallback == encoding) continue;
    if (auto text = NSStringEncoding::stringWithData(bytes, fallback)) return *text;
  }
  return {};
}

// Thirteen-bit double-byte characters: the bytes of each, high first, then the whole run
// decoded in `encoding`.
bool decodeDoubleByteSegment(BarcodeBitSource& bits, std::string& result, int count, int divisor, int split,
                             int lowOffset, int highOffset, uint64_t encoding) {
  // Checked for the whole run, so the reads in the loop cannot run short.
  if (count * 13 > bits.available()) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    int64_t v = bits.readBits(13);
    // Division and remainder undo the packing into 13 bits, and the offset restores the real code.
    // For Kanji, v = 207 with divisor 192 gives 1 and 15, so 0x010F, and adding 0x8140 makes
    // 0x824F, a full-width zero.
    int64_t assembled = ((v / divisor) << 8) | (v % divisor);
    assembled += assembled < split ? lowOffset : highOffset;
    bytes.push_back(static_cast<uint8_t>((assembled >> 8) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(assembled & 0xFF));
  }
  auto text = NSStringEncoding::stringWithData(bytes, encoding);
  // Unlike byte segments, there is no fallback here: the mode fixes the encoding, so undecodable
  // bytes are an error.
  if (!text) return false;
  result += *text;
  return true;
}

// Lets each failure be a single return; error may be null, as it is when the reader's callback
// calls the parser.
std::optional<BarcodeDecoderResult> formatError(NSError* error) {
  if (error) *error = NSError::make(kBarcodeReaderErrorDomain, kBarcodeFormatError);
  return std::nullopt;
}
}  // namespace

std::optional<BarcodeDecoderResult> QRBitStreamParser::decode(const std::vector<uint8_t>& bytes, int version,
                                                              const std::string& ecLevel,
                                                              const BarcodeDecodeHints& hints, NSError* error,
                                                              bool autoDecodeCharset) {
  BarcodeBitSource bits(bytes);
  BarcodeDecoderResult out;
  out.rawBytes = bytes;
  out.ecLevel = ecLevel;
  std::string result, charset, firstCharsetName;
  result.reserve(50);
  charset.reserve(50);
  // Once set it stays set, and affects the alphanumeric segments that follow.
  bool fc1InEffect = false;
  // Holds for later byte segments until another ECI replaces it; Kanji and Hanzi ignore it.
  std::optional<uint64_t> currentCharacterSetECI;
  for (;;) {
    Mode mode = Mode::Terminator;
    // Fewer than four bits left count as the terminator, since a full symbol may have no room for
    // one.
    if (bits.available() >= 4) {
      auto read = modeForBits(bits.readBits(4));
      if (!read) return formatError(error);
      mode = *read;
    }
    if (mode == Mode::Terminator) break;
    bool ok = true;
    switch (mode) {
      case Mode::FNC1First:
      case Mode::FNC1Second:
        fc1InEffect = true;
        break;
      case Mode::StructuredAppend:
        // Sequence number and parity take 8 bits each, so one check covers both reads.
        if (bits.available() < 16) return formatError(error);
        out.structuredAppendSequenceNumber = static_cast<int>(bits.readBits(8));
        out.structuredAppendParity = static_cast<int>(bits.readBits(8));
        break;
      case Mode::ECI: {
        int value = parseECIValue(bits);
        // A malformed value and a number with no known encoding end the same way, in a format
        // error.
        auto encoding = value < 0 ? std::nullopt : BarcodeCharacterSetECI::encodingForValue(value);
        if (!encoding) return formatError(error);
        currentCharacterSetECI = encoding;
        break;
      }
      case Mode::Hanzi: {
        // Hanzi has a four-bit subset ahead of its count, which is why it does not share the
        // default case.
        int64_t subset = bits.readBits(4);
        int64_t count = bits.readBits(countBits(mode, version));
        if (subset < 0 || count < 0) return formatError(error);
        if (subset == kGB2312Subset) ok = decodeHanziSegment(bits, result, static_cast<int>(count));
        break;
      }
      default: {
        // Only numeric, alphanumeric, Kanji and byte segments get here, so countBits has a real
        // width for each.
        int64_t count = bits.readBits(countBits(mode, version));
        if (count < 0) return formatError(error);
        int n = static_cast<int>(count);
        if (mode == Mode::Numeric) ok = decodeNumericSegment(bits, result, n);
        else if (mode == Mode::Alphanumeric) ok = decodeAlphanumericSegment(bits, result, n, fc1InEffect);
        else if (mode == Mode::Kanji) ok = decodeKanjiSegment(bits, result, n);
        else {
          ok = decodeByteSegment(bits, result, n, currentCharacterSetECI, out.byteSegments, hints, autoDecodeCharset,
                                 charset);
          // Keeps the first name found. With two detected segments charset grows to something like
          // GB2312GB2312, while this copy stays GB2312; segments the heuristics settle leave it
          // empty for a later one.
          if (firstCharsetName.empty()) firstCharsetName = charset;
        }
        break;
      }
    }
    if (!ok) return formatError(error);
  }
  // One marker and one name, after the whole text, so the plugins split off exactly the name.
  if (!firstCharsetName.empty()) result += kBarcodeCharsetMarker + firstCharsetName;
  out.text = std::move(result);
  return out;
}

bool QRBitStreamParser::decodeByteSegment(BarcodeBitSource& bits, std::string& result, int count,
                                          std::optional<uint64_t> currentCharacterSetECI,
                                          std::vector<std::vector<uint8_t>>& byteSegments,
                                          const BarcodeDecodeHints& hints, bool autoDecodeCharset,
                                          std::string& charset) {
  // Tested before the buffer is made and filled, so the reads below need no checks.
  if (8 * count > bits.available()) return false;
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(bits.readBits(8));
  uint64_t encoding;
  // A declared encoding comes first, and then nothing is guessed and no name is recorded.
  if (currentCharacterSetECI) encoding = *currentCharacterSetECI;
  else if (autoDecodeCharset) encoding = BarcodeStringUtils::uchardetGuessEncoding(bytes, hints, true, charset);
  else encoding = BarcodeStringUtils::guessEncoding(bytes, hints);
  result += decodeBytes(bytes, encoding);
  // Must follow the decoding, as the move empties the buffer.
  byteSegments.push_back(std::move(bytes));
  return true;
}

bool QRBitStreamParser::decodeNumericSegment(BarcodeBitSource& bits, std::string& result, int count) {
  auto digits = [&](int bitCount, int limit, int width) {
    int64_t v = bits.readBits(bitCount);
    // Ten bits can hold 1023 but three digits only 999, so larger values are errors. The limit
    // also keeps the text within width, without which the unsigned subtraction below would wrap.
    if (v < 0 || v >= limit) return false;
    std::string text = std::to_string(v);
    // Restores leading zeros: 7 in a group of three becomes 007.
    result += std::string(width - text.size(), '0') + text;
    return true;
  };
  // Eight digits are read as 10, 10 and 7 bits.
  for (; count >= 3; count -= 3)
    if (!digits(10, 1000, 3)) return false;
  if (count == 2) return digits(7, 100, 2);
  if (count == 1) return digits(4, 10, 1);
  return true;
}

bool QRBitStreamParser::decodeAlphanumericSegment(BarcodeBitSource& bits, std::string& result, int count,
                                                  bool fc1InEffect) {
  // Marks where this segment begins, so the FNC1 replacement leaves earlier text alone.
  const size_t start = result.size();
  for (; count > 1; count -= 2) {
    int64_t v = bits.readBits(11);
    if (v < 0) return false;
    // Two characters share 11 bits as first * 45 + second: 1409 is 31 and 14, giving VE.
    result += toAlphaNumericChar(static_cast<int>(v / 45));
    result += toAlphaNumericChar(static_cast<int>(v % 45));
  }
  if (count == 1) {
    int64_t v = bits.readBits(6);
    if (v < 0) return false;
    result += toAlphaNumericChar(static_cast<int>(v));
  }
  if (fc1InEffect) {
    // "%%" stands for a percent sign, a lone "%" for the group separator.
    for (size_t i = start; i < result.size(); ++i) {
      if (result[i] != '%') continue;
      // After the erase the index moves past the percent sign kept, so it is not examined again:
      // %%% becomes a percent sign and a separator.
      if (i + 1 < result.size() && result[i + 1] == '%') result.erase(i + 1, 1);
      else result[i] = '\x1D';
    }
  }
  return true;
}

bool QRBitStreamParser::decodeKanjiSegment(BarcodeBitSource& bits, std::string& result, int count) {
  // The split keeps lead bytes out of the single-byte katakana range: below 0x1F00 they end at
  // 0x9F, and from there on they start at 0xE0.
  return decodeDoubleByteSegment(bits, result, count, 0xC0, 0x1F00, 0x8140, 0xC140, NSStringEncoding::ShiftJIS);
}

bool QRBitStreamParser::decodeHanziSegment(BarcodeBitSource& bits, std::string& result, int count) {
  // For example, 4655 splits into 0x30 and 0x2F; 0x302F is past the split, and adding 0xA6A1 gives
  // 0xD6D0, the character 中.
  return decodeDoubleByteSegment(bits, result, count, 0x60, 0x3BF, 0xA1A1, 0xA6A1, NSStringEncoding::GB18030);
}

// The leading bits of the first byte give the length: 0 means one byte, 10 two and 110 three. So
// 0x81 0x02 is 258. Too few bits or a first byte starting with 111 gives -1.
int QRBitStreamParser::parseECIValue(BarcodeBitSource& bits) {
  int64_t first = bits.readBits(8);
  if (first < 0) return -1;
  if ((first & 0x80) == 0) return static_cast<int>(first & 0x7F);
  if ((first & 0xC0) == 0x80) {
    int64_t second = bits.readBits(8);
    return second < 0 ? -1 : static_cast<int>(((first & 0x3F) << 8) | second);
  }
  if ((first & 0xE0) == 0xC0) {
    int64_t rest = bits.readBits(16);
    return rest < 0 ? -1 : static_cast<int>(((first & 0x1F) << 16) | rest);
  }
  return -1;
}

std::string QRBitStreamParser::toAlphaNumericChar(int value) {
  // The -1 leaves out the string's closing zero. Values of 45 and above can occur, since 11 bits
  // reach 2047 and 6 bits reach 63; they become U+FFFF and do not fail the segment.
  if (value < 0 || value >= static_cast<int>(sizeof kAlphanumericChars - 1)) return "\xEF\xBF\xBF";
  return std::string(1, kAlphanumericChars[value]);
}
