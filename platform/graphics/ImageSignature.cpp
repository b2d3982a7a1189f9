/*
 * Compares fixed signature bytes at given offsets, checking the size first so that short data
 * answers no instead of being read past its end.
 */
#include "platform/graphics/ImageSignature.h"

#include <cstring>

bool imageSignatureHasBytes(const std::vector<uint8_t>& data, size_t offset, const std::string& magic) {
  return data.size() >= offset + magic.size() && std::memcmp(data.data() + offset, magic.data(), magic.size()) == 0;
}

bool imageSignatureIsWebP(const std::vector<uint8_t>& data) {
  return imageSignatureHasBytes(data, 0, "RIFF") && imageSignatureHasBytes(data, 8, "WEBP");
}

std::optional<std::string> imageSignatureISOBrand(const std::vector<uint8_t>& data) {
  // The brand ends at byte 11, so twelve bytes are needed.
  if (!imageSignatureHasBytes(data, 4, "ftyp") || data.size() < 12) return std::nullopt;
  return std::string(data.begin() + 8, data.begin() + 12);
}
