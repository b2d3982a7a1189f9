#pragma once
// The core's AES utility: AES-128 in ECB mode with PKCS#7 padding, the format the app's
// encrypted resources use. Pure functions; any thread may call.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The key is the text's bytes, zero-padded or cut to 16. Empty input, a length that is not
// a whole number of blocks or bad padding (usually a wrong key) -> std::nullopt.
std::optional<std::vector<uint8_t>> vn_AESDecryptWithKey(const std::vector<uint8_t>& data, std::string_view key);
// Empty input -> std::nullopt.
std::optional<std::vector<uint8_t>> vn_AESEncryptWithKey(const std::vector<uint8_t>& data, std::string_view key);
