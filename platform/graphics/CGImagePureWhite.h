#pragma once
// The white test of a picture: whether the part a position type names shows nothing but
// white, as a page that has drawn nothing does. Pure function over an immutable bitmap;
// any thread.
#include <cstdint>

class CGImage;

// Position types: the part of the picture the test looks at.
enum CGImageWhiteRegion : int64_t {
  CGImageWhiteRegionTop = 0,     // the upper third of the rows
  CGImageWhiteRegionBottom = 1,  // the lower third of the rows
  CGImageWhiteRegionCenter = 2,  // the middle third of the rows and of the columns
  CGImageWhiteRegionWhole = 3,   // every pixel; any other number means this too
};

// A pixel counts as white when, laid over white, each of red, green and blue is at least
// this value (so transparency and a faint edge of smoothing count as white).
inline constexpr int CGImageWhiteThreshold = 250;

// Whether every pixel of the region is white; true for a picture without pixels.
bool checkImageIsPureWhite(const CGImage& image, int64_t option = CGImageWhiteRegionWhole);
