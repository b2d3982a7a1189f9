#pragma once
// Decodes a response body piece by piece into UTF-8 text, in UTF-8 or GB18030, with the
// answer a whole-buffer decode would give after each piece: the text, or none while the
// bytes so far end inside a character or contain an invalid sequence (which stays so).
// The text is kept as the content of a JSON string, the form messages carry it in, so each
// byte is escaped once, in a block that messages share: bytes once written there never
// change (a block that is full is copied into a larger one, a reset starts a new one), so a
// message may hold the block and the length it had. Linear in the body's size. One owner;
// not shared between threads (the shared blocks are only read).
#include <cstddef>
#include <cstdint>
#include <memory>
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
  void reserve(size_t bytes);
  // Whether all bytes so far decode; text() is their text then.
  bool decodes() const { return !invalid_ && pending_.empty(); }
  std::string text() const;
  // The text as vn_JSONText writes it between a string's quotes.
  std::string_view textAsJSONStringContent() const { return {block_.get(), size_}; }
  // The block holding that text at its start; none while the text is empty.
  std::shared_ptr<const char[]> sharedBlock() const { return block_; }
  Encoding encoding() const { return encoding_; }

 private:
  void appendUTF8(std::string_view bytes);
  void appendGB18030(std::string_view bytes);
  // Appends the escaped form of `validUTF8`, moving to a larger block when it does not fit.
  void appendEscaped(std::string_view validUTF8);
  void closeConverter();

  Encoding encoding_;
  // The text of the complete characters so far, escaped for JSON: size_ bytes of block_.
  std::shared_ptr<char[]> block_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::string pending_;  // the bytes of a character not complete yet
  bool invalid_ = false;
  void* converter_ = nullptr;  // iconv state for GB18030
};
