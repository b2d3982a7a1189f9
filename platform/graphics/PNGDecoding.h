#pragma once
// PNG pictures of at most 8 bits a sample, read straight with libpng (the decoder the image
// library itself uses for PNG, with the same expansions: palettes to colour, transparency
// chunks to alpha, grey below 8 bits to bytes) into RGBA as our decode of the library's
// load gives them. The library spends some hundred microseconds setting up each load, most
// of the time a small picture (a scanned code, a map pin) takes. Only the plain cases are
// answered: anything else (16-bit samples, an EXIF chunk, a body libpng cannot read cleanly)
// gets nothing and is left to the library. Pure functions; any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct PNGHeader {
  int width = 0, height = 0;
  bool hasAlpha = false;  // an alpha channel or a transparency chunk
};

// From the signature and the chunks before the first image data.
std::optional<PNGHeader> PNGHeaderOfPlainPicture(const uint8_t* data, size_t size);
// width x height RGBA pixels of a picture whose header PNGHeaderOfPlainPicture answered.
std::optional<std::vector<uint8_t>> PNGPixelsOfPlainPicture(const uint8_t* data, size_t size, const PNGHeader& header);
