#pragma once
// Decodes a response body piece by piece into UTF-8 text, in UTF-8 or GB18030, with the
// answer a whole-buffer decode would give after each piece: the text, or none while the
// bytes so far end inside a character or contain an invalid sequence (which stays so).
// Linear in the body's size. One owner; not shared between threads.
#include <cstddef>
#include <cstdint>
#include <string>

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
  // Whether all bytes so far decode; text() is their text then.
  bool decodes() const { return !invalid_ && pending_.empty(); }
  const std::string& text() const { return text_; }
  Encoding encoding() const { return encoding_; }

 private:
  void appendUTF8(const std::string& bytes);
  void appendGB18030(const std::string& bytes);
  void closeConverter();

  Encoding encoding_;
  std::string text_;     // the text of the complete characters so far
  std::string pending_;  // the bytes of a character not complete yet
  bool invalid_ = false;
  void* converter_ = nullptr;  // iconv state for GB18030
};
