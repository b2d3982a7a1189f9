/*
 * Encrypts and decrypts whole buffers through OpenSSL's EVP interface. Both public functions call
 * one routine that differs only in a direction flag, so key handling and size limits stay the same
 * both ways.
 */
#include "platform/core/base/VNAESCrypt.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace {

constexpr size_t kKeySize = 16;
constexpr size_t kBlockSize = 16;

std::optional<std::vector<uint8_t>> crypt(const std::vector<uint8_t>& data, std::string_view key, bool encrypt) {
  // EVP takes the length as an int, and padding can add a whole block, so the limit leaves room
  // for both.
  if (data.empty() || data.size() > size_t(INT_MAX) - kBlockSize) return std::nullopt;
  std::array<unsigned char, kKeySize> keyBytes{};
  std::copy_n(key.begin(), std::min(key.size(), kKeySize), keyBytes.begin());

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, keyBytes.data(), nullptr, encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // Padding is on by default: PKCS#7 on the way in, checked on the way out.
  std::vector<uint8_t> out(data.size() + kBlockSize);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), int(data.size())) != 1) return std::nullopt;
  int last = 0;
  // Writes behind what the update produced; when decrypting, this is the step that rejects bad
  // padding.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return std::nullopt;
  out.resize(size_t(written) + size_t(last));
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> vn_AESDecryptWithKey(const std::vector<uint8_t>& data, std::string_view key) {
  return crypt(data, key, false);
}

std::optional<std::vector<uint8_t>> vn_AESEncryptWithKey(const std::vector<uint8_t>& data, std::string_view key) {
  return crypt(data, key, true);
}
