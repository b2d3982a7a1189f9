#pragma once
// Text and byte encodings the platform's strings and data offer: strict and lossy UTF-8,
// percent escapes, Base64, and decoding bytes of other character sets. Pure functions; any
// thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class NSStringEncoding {
 public:
  // The platform's encoding numbers, as its string class and its conversion from the
  // system's character-set numbers give them.
  enum Value : uint64_t {
    ASCII = 1, JapaneseEUC = 3, UTF8 = 4, ISOLatin1 = 5, ShiftJIS = 8, ISOLatin2 = 9, WindowsCP1251 = 11,
    WindowsCP1252 = 12, WindowsCP1250 = 15, MacOSRoman = 30, UTF16BigEndian = 0x90000100,
    DOSLatinUS = 0x80000400, EUCKR = 0x80000940, GB18030 = 0x80000632, Big5 = 0x80000A03, HZGB2312 = 0x80000A05
  };
  // ISO-8859-`part` (1 to 16, 12 excepted); 0 for other parts.
  static uint64_t isoLatinEncoding(int part);
  // The system's own encoding, a fixed setting of the simulated phone.
  static uint64_t systemEncoding() { return MacOSRoman; }
  // The text (UTF-8) of bytes in `encoding`; nullopt when they do not decode in it or the
  // encoding is not one of the values above.
  static std::optional<std::string> stringWithData(const std::vector<uint8_t>& data, uint64_t encoding);

  static bool isValidUTF8(const std::string& bytes);
  // The text of UTF-8 bytes; nullopt when they are not valid UTF-8.
  static std::optional<std::string> stringWithUTF8Data(const std::vector<uint8_t>& data);
  // UTF-8 bytes of a text, each invalid sequence replaced by U+FFFD (lossy conversion).
  static std::vector<uint8_t> dataUsingUTF8Lossy(const std::string& text);

  // "%2F" to "/"; nullopt on a broken escape or when the result is not valid UTF-8.
  static std::optional<std::string> stringByRemovingPercentEncoding(const std::string& text);
  // Escapes every byte outside the unreserved set and `allowed`.
  static std::string stringByAddingPercentEncoding(const std::string& text, const std::string& allowed);

  static std::string base64EncodedString(const std::vector<uint8_t>& data);
  // Strict Base64 (the standard alphabet, padded); nullopt for anything else.
  static std::optional<std::vector<uint8_t>> dataFromBase64String(const std::string& text);
};
