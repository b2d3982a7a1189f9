#pragma once
// Test pictures made with the image library: a solid picture of a size, encoded as PNG or
// JPEG, with an orientation tag when given. Tests only.
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> makeTestImage(int width, int height, const std::string& format, int orientation = 0);
