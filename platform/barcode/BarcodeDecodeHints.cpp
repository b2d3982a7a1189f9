/*
 * Edits the format list by linear search, so adding a format twice keeps one entry.
 */
#include "platform/barcode/BarcodeDecodeHints.h"

#include <algorithm>

void BarcodeDecodeHints::addPossibleFormat(BarcodeFormat format) {
  if (!containsFormat(format)) formats_.push_back(format);
}

bool BarcodeDecodeHints::containsFormat(BarcodeFormat format) const {
  return std::find(formats_.begin(), formats_.end(), format) != formats_.end();
}

void BarcodeDecodeHints::removePossibleFormat(BarcodeFormat format) {
  // Removing the last format leaves the list empty, which again means any.
  formats_.erase(std::remove(formats_.begin(), formats_.end(), format), formats_.end());
}
