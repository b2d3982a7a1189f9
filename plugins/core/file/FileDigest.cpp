/*
 * Computes MD5 and SHA-1 digests of files through OpenSSL. Both public functions differ only in
 * the algorithm they pass to digestOfFile, which feeds the file block by block into one context
 * and spells the result in hexadecimal.
 */
#include "plugins/core/file/FileDigest.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "platform/foundation/NSFileHandle.h"

namespace {
// Large reads into one buffer: the digest, not the system calls, sets the pace.
constexpr size_t kBlock = 256 * 1024;

std::optional<std::string> digestOfFile(const std::string& path, const EVP_MD* md) {
  auto handle = NSFileHandle::fileHandleForReadingAtPath(path);
  if (!handle) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // The OpenSSL digest calls return 1 on success, so anything else ends without a digest.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return std::nullopt;
  std::vector<uint8_t> block(kBlock);
  while (true) {
    auto got = handle->readIntoBuffer(block.data(), block.size());
    if (!got) return std::nullopt;  // a read error gives no digest
    // Zero bytes means the end of the file. An empty file gets here at once and still has a
    // digest, that of no input.
    if (*got == 0) break;
    if (EVP_DigestUpdate(ctx.get(), block.data(), *got) != 1) return std::nullopt;
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &length) != 1) return std::nullopt;
  std::string hex;
  char pair[3];
  for (unsigned i = 0; i < length; ++i) {
    // Two digits per byte keep leading zeros: 0x0a becomes "0a". The third char of pair holds the
    // terminator.
    std::snprintf(pair, sizeof pair, "%02x", out[i]);
    hex += pair;
  }
  return hex;
}
}  // namespace

std::optional<std::string> FileDigest::fileMD5HashWithPath(const std::string& path) {
  return digestOfFile(path, EVP_md5());
}

std::optional<std::string> FileDigest::fileSha1HashWithPath(const std::string& path) {
  return digestOfFile(path, EVP_sha1());
}
