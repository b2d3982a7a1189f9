#pragma once
// Byte tests on the first bytes of picture files, shared by the format sniffers, each of
// which numbers the formats its own way. Pure functions; any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whether `data` holds the bytes of `magic` at `offset`.
bool imageSignatureHasBytes(const std::vector<uint8_t>& data, size_t offset, const std::string& magic);
// A WebP file: "RIFF" at 0 and "WEBP" at 8.
bool imageSignatureIsWebP(const std::vector<uint8_t>& data);
// An ISO media file ("ftyp" at 4): its major brand, the four bytes at 8 ("heic", "mif1").
std::optional<std::string> imageSignatureISOBrand(const std::vector<uint8_t>& data);
