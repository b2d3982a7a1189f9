#pragma once
// The page format numbers 0 to 15 and the reader's formats: the program's operations on the
// reader's result type. Pure functions; any thread.
#include <cstdint>
#include <optional>

#include "platform/barcode/BarcodeFormat.h"

struct BarcodeResult;

// nullopt for a number outside 0 to 15 (the caller drops it).
std::optional<BarcodeFormat> pageFormat2ReaderFormat(int64_t pageFormat);
// The table read backwards; the UPC/EAN extension reports 6 (UPC-E), any other format 16.
int64_t readerFormat2PageFormat(BarcodeFormat format);
// The page number of a result's format.
int64_t scanBarcodeFormat(const BarcodeResult& result);
