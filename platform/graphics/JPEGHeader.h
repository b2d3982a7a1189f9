#pragma once
// A JPEG file's size and EXIF orientation read straight from its first markers, so listing
// many photos opens each file once and parses no more than it needs. Only the plain cases
// are answered: 8-bit grey, colour or CMYK frames (baseline, extended, progressive or
// arithmetic) whose scan follows within the first 64 KiB, and at most one EXIF block whose
// first directory holds the orientation as a single short. Anything else gets nothing, and
// the image library reads that header instead. Pure function; any thread.
#include <optional>
#include <string>

struct JPEGHeader {
  int width = 0, height = 0;
  std::optional<int> orientation;  // as the image library reports it: the tag, clipped to 1..8
};

std::optional<JPEGHeader> JPEGHeaderReadAtPath(const std::string& path);
