#pragma once
// Decodes a response body piece by piece into UTF-8 text, in UTF-8 or GB18030, with the
// answer a whole-buffer decode would give after each piece: the text, or none while the
// bytes so far end inside a character or contain an invalid sequence (which stays so).
// The text is kept as the content of a JSON string, the form messages carry it in, so each
// byte is escaped once. Linear in the body's size. One owner; not shared between threads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ZPXHRTextDecoder {
 public:
  enum Encoding : int64_t { GB18030 = 0, UTF8 = 1 };

  explicit ZPXHRTextDecoder(Encoding encoding = UTF8);
  ~ZPXHRTextDecoder();
  ZPXHRTextDecoder(const ZPXHRTextDecoder&) = delete;
  ZPXHRTextDecoder& operator=(const ZPXHRTextDecoder&) = delete;

  // Starts over, empty, in `encoding`.
  void reset(Encoding encoding);
  void append(const uint8_t* bytes, size_t size);
  // Room for a body of this many bytes, so the text grows without being moved.
  void reserve(size_t bytes) { json_.reserve(bytes); }
  // Whether all bytes so far decode; text() is their text then.
  bool decodes() const { return !invalid_ && pending_.empty(); }
  std::string text() const;
  // The text as vn_JSONText writes it between a string's quotes.
  const std::string& textAsJSONStringContent() const { return json_; }
  Encoding encoding() const { return encoding_; }

 private:
  void appendUTF8(std::string_view bytes);
  void appendGB18030(std::string_view bytes);
  void closeConverter();

  Encoding encoding_;
  std::string json_;     // the text of the complete characters so far, escaped for JSON
  std::string pending_;  // the bytes of a character not complete yet
  bool invalid_ = false;
  void* converter_ = nullptr;  // iconv state for GB18030
};
