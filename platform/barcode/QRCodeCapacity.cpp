/*
 * Answers capacity questions from one constant table, in both directions: version to codeword
 * count, and count back to version. Both lookups first turn the level letter into a table row, and
 * both use 0 for no answer, which no table entry equals.
 */
#include "platform/barcode/QRCodeCapacity.h"

namespace {
// Rows L, M, Q, H; columns versions 1 to 40.
constexpr int kDataCodewords[4][40] = {
    {19, 34, 55, 80, 108, 136, 156, 194, 232, 274, 324, 370, 428, 461, 523, 589, 647, 721, 795, 861,
     932, 1006, 1094, 1174, 1276, 1370, 1468, 1531, 1631, 1735, 1843, 1955, 2071, 2191, 2306, 2434, 2566, 2702, 2812, 2956},
    {16, 28, 44, 64, 86, 108, 124, 154, 182, 216, 254, 290, 334, 365, 415, 453, 507, 563, 627, 669,
     714, 782, 860, 914, 1000, 1062, 1128, 1193, 1267, 1373, 1455, 1541, 1631, 1725, 1812, 1914, 1992, 2102, 2216, 2334},
    {13, 22, 34, 48, 62, 76, 88, 110, 132, 154, 180, 206, 244, 261, 295, 325, 367, 397, 445, 485,
     512, 568, 614, 664, 718, 754, 808, 871, 911, 985, 1033, 1115, 1171, 1231, 1286, 1354, 1426, 1502, 1582, 1666},
    {9, 16, 26, 36, 46, 60, 66, 86, 100, 122, 140, 158, 180, 197, 223, 253, 283, 313, 341, 385,
     406, 442, 464, 514, 538, 596, 628, 661, 701, 745, 793, 845, 901, 961, 986, 1054, 1096, 1142, 1222, 1276},
};

// The match is exact, so a lower-case "l" gives -1 like any unknown text; callers must test for
// that before indexing.
int levelRow(const std::string& ecLevel) {
  if (ecLevel == "L") return 0;
  if (ecLevel == "M") return 1;
  if (ecLevel == "Q") return 2;
  if (ecLevel == "H") return 3;
  return -1;
}
}  // namespace

int QRCodeCapacity::dataCodewords(int version, const std::string& ecLevel) {
  int row = levelRow(ecLevel);
  if (row < 0 || version < 1 || version > 40) return 0;
  // Versions start at 1 and columns at 0: version 7 at "Q" reads row 2, column 6, which is 88.
  return kDataCodewords[row][version - 1];
}

int QRCodeCapacity::versionForDataCodewords(size_t count, const std::string& ecLevel) {
  int row = levelRow(ecLevel);
  if (row < 0) return 0;
  // Counts rise strictly along a row, so at most one version can match: 44 at "M" is found at
  // index 2 and gives version 3.
  for (int v = 0; v < 40; ++v)
    if (static_cast<size_t>(kDataCodewords[row][v]) == count) return v + 1;
  return 0;
}
