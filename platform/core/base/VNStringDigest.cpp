/*
 * Hashes the text with OpenSSL's one-shot digest call and writes each byte as two hex digits; a
 * failed digest gives an empty text.
 */
#include "platform/core/base/VNStringDigest.h"

#include <openssl/evp.h>

std::string vn_convertToMD5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr)) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x0A becomes "0a", keeping its leading zero.
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}
