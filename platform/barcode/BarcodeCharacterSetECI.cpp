/*
 * Maps ECI numbers to platform encodings, the irregular ones through a switch and the ISO Latin
 * run by arithmetic.
 */
#include "platform/barcode/BarcodeCharacterSetECI.h"

#include "platform/foundation/NSStringEncoding.h"

std::optional<uint64_t> BarcodeCharacterSetECI::encodingForValue(int value) {
  using E = NSStringEncoding;
  switch (value) {
    case 0: case 2: return E::DOSLatinUS;
    case 1: case 3: return E::ISOLatin1;
    case 20: return E::ShiftJIS;
    case 21: return E::WindowsCP1250;
    case 22: return E::WindowsCP1251;
    case 23: return E::WindowsCP1252;
    case 25: return E::UTF16BigEndian;
    case 26: return E::UTF8;
    case 27: case 170: return E::ASCII;
    case 28: return E::Big5;
    case 29: return E::GB18030;
    case 30: return E::EUCKR;
    // Unlisted values go on to the range test: 4 gives part 2 and 18 gives part 16, while 19, 24
    // and negative values end as nullopt.
    default: break;
  }
  // 4 to 18: ISO-8859-2 to -16; 14 would be the part that was never published (12).
  if (value >= 4 && value <= 18 && value != 14) return E::isoLatinEncoding(value - 2);
  return std::nullopt;
}
