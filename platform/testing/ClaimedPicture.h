#pragma once
// A PNG that claims a size it does not hold: the signature, a header of that size, one small
// block of image data and the end, under 100 bytes whatever the size. For tests of the
// pixel limit, which must refuse it from its header alone.
#include <cstdint>
#include <vector>

std::vector<uint8_t> pngClaimingSize(uint32_t width, uint32_t height);
