#pragma once
// The core's categories on data. Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Base64 text to bytes, skipping line breaks, blanks and other characters outside the
// alphabet, and accepting missing padding; nullopt when what remains does not decode.
std::optional<std::vector<uint8_t>> vn_dataFromBase64String(const std::string& text);
