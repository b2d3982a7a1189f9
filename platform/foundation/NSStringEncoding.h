#pragma once
// Text and byte encodings the platform's strings and data offer: strict and lossy UTF-8,
// percent escapes and Base64. Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class NSStringEncoding {
 public:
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
