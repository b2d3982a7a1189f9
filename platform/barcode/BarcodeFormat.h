#pragma once
// The barcode formats the reader knows, in its own order.
enum class BarcodeFormat {
  Aztec, Codabar, Code39, Code93, Code128, DataMatrix, EAN8, EAN13, ITF, MaxiCode, PDF417, QRCode,
  RSS14, RSSExpanded, UPCA, UPCE, UPCEANExtension
};
