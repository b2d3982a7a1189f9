#include "platform/core/base/VNAESCrypt.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"

namespace {

// The other side of every check is the openssl command line, so a mistake in how we call
// EVP cannot hide behind a matching mistake in the test.

struct KeyCase {
  const char* name;
  std::string plaintext;
  std::string key;
  const char* keyHex;  // the key as openssl takes it: zero-padded or cut to 16 bytes
};

const KeyCase kCases[] = {
    {"short key, short text", "hello world", "secret", "73656372657400000000000000000000"},
    {"exactly one block", "0123456789abcdef", "0123456789abcdef", "30313233343536373839616263646566"},
    {"long key is cut, several blocks", std::string(100, 'x').append(" and some more text to span blocks"),
     "a key longer than sixteen bytes", "61206b6579206c6f6e67657220746861"},
    {"binary text, non-ASCII key", std::string("\0\1\2\xff\xfe binary", 12), "clé", "636cc3a9000000000000000000000000"},
};

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Runs `openssl enc` over `input`; "-d" in `extra` decrypts. Returns nullopt when it fails.
std::optional<std::vector<uint8_t>> opensslEnc(const TempDir& dir, const std::vector<uint8_t>& input,
                                               const std::string& keyHex, const std::string& extra = "") {
  std::string in = dir.file("in.bin"), out = dir.file("out.bin");
  if (!writeFileAtomically(in, input.data(), input.size())) return std::nullopt;
  std::string command = "openssl enc -aes-128-ecb " + extra + " -K " + keyHex + " -in " + in + " -out " + out +
                        " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return readFileBytes(out);
}

TEST(VNAESCryptTest, DecryptsWhatOpensslEncrypts) {
  TempDir dir;
  for (const auto& c : kCases) {
    auto ciphertext = opensslEnc(dir, bytesOf(c.plaintext), c.keyHex);
    ASSERT_TRUE(ciphertext) << c.name;
    auto plaintext = vn_AESDecryptWithKey(*ciphertext, c.key);
    ASSERT_TRUE(plaintext) << c.name;
    EXPECT_EQ(*plaintext, bytesOf(c.plaintext)) << c.name;
  }
}

TEST(VNAESCryptTest, EncryptsWhatOpensslDecrypts) {
  TempDir dir;
  for (const auto& c : kCases) {
    auto ciphertext = vn_AESEncryptWithKey(bytesOf(c.plaintext), c.key);
    ASSERT_TRUE(ciphertext) << c.name;
    // ECB has no IV, so both sides must produce the very same bytes.
    EXPECT_EQ(ciphertext, opensslEnc(dir, bytesOf(c.plaintext), c.keyHex)) << c.name;
    EXPECT_EQ(opensslEnc(dir, *ciphertext, c.keyHex, "-d"), bytesOf(c.plaintext)) << c.name;
  }
}

TEST(VNAESCryptTest, RejectsWrongKeysAndDamagedCiphertext) {
  TempDir dir;
  auto ciphertext = opensslEnc(dir, bytesOf("a secret message of two blocks"), "73656372657400000000000000000000");
  ASSERT_TRUE(ciphertext);
  ASSERT_EQ(ciphertext->size(), 32u);
  ASSERT_TRUE(vn_AESDecryptWithKey(*ciphertext, "secret"));

  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    std::string key;
  };
  const Case cases[] = {
      {"wrong key", *ciphertext, "Secret"},
      {"empty key", *ciphertext, ""},
      {"last byte cut", std::vector<uint8_t>(ciphertext->begin(), ciphertext->end() - 1), "secret"},
      {"cut inside the first block", std::vector<uint8_t>(ciphertext->begin(), ciphertext->begin() + 5), "secret"},
      {"empty input", {}, "secret"},
  };
  for (const auto& c : cases) EXPECT_EQ(vn_AESDecryptWithKey(c.data, c.key), std::nullopt) << c.name;
  EXPECT_EQ(vn_AESEncryptWithKey({}, "secret"), std::nullopt);
}

}  // namespace
