// Barcode reading against the barcode library's own command-line reader, side by side in one
// run: a QR Code at three sizes, a larger QR Code, an EAN-13 and a PDF417, each as a
// PNG file decoded from the file to its text. Ours goes the plugins' way (decode the file,
// grey levels, our binariser, the reader with our QR data layer); ZXingReader reads the same
// files, each given many times in one process so that its start-up is spread over them.
#include <fstream>
#include <functional>
#include <string>

#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"
#include "platform/barcode/BarcodeResult.h"
#include "platform/barcode/BarcodeTestImages.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/BarcodeReading.h"

namespace {
constexpr int kRepeats = 40;

bool ours(const std::string& file) {
  auto bytes = readFileBytes(file);
  auto decoded = bytes ? CGImage::decode(*bytes, false) : std::nullopt;
  if (!decoded || decoded->frames.empty()) return false;
  BarcodeDecodeHints all;
  for (int n = 0; n <= static_cast<int>(BarcodeFormat::UPCE); ++n) all.addPossibleFormat(static_cast<BarcodeFormat>(n));
  return BarcodeCapture::decodeWithCGImage(*decoded->frames.front(), &all, nullptr, true) != nullptr;
}

bool theirs(const std::string& file, int repeats) {
  std::string command = "ZXingReader";
  for (int i = 0; i < repeats; ++i) command += " " + benchQuoted(file);
  return benchRunCommand(command);
}
}  // namespace

int main() {
  registerBarcodeReading(ClassTable::shared());
  BenchScratch dir;
  struct Image {
    std::string name;
    std::shared_ptr<CGImage> picture;
  } images[] = {
      {"QR Code 2 px a module", BarcodeTestImages::draw(BarcodeFormat::QRCode, "https://example.org/a/b?c=1", 2)},
      {"QR Code 6 px a module", BarcodeTestImages::draw(BarcodeFormat::QRCode, "https://example.org/a/b?c=1", 6)},
      {"QR Code 12 px a module", BarcodeTestImages::draw(BarcodeFormat::QRCode, "https://example.org/a/b?c=1", 12)},
      {"QR Code v10, 4 px a module", BarcodeTestImages::draw(BarcodeFormat::QRCode, std::string(150, 'q'), 4)},
      {"EAN-13", BarcodeTestImages::draw(BarcodeFormat::EAN13, "5901234123457", 3)},
      {"PDF417", BarcodeTestImages::draw(BarcodeFormat::PDF417, "PDF417 bench text", 3)},
  };
  const bool haveTool = benchHasTool("ZXingReader");
  const int rounds = benchRounds();
  for (const auto& image : images) {
    const std::string file = dir.file(std::to_string(&image - images) + ".png");
    auto png = image.picture->pngData();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const auto times = benchInterleaved(
        rounds,
        [&] {
          for (int i = 0; i < kRepeats; ++i)
            if (!ours(file)) return false;
          return true;
        },
        haveTool ? std::function<bool()>([&] { return theirs(file, kRepeats); }) : nullptr);
    const std::string size = std::to_string(image.picture->width()) + "x" + std::to_string(image.picture->height());
    benchRow("Barcode reading, " + image.name + " (" + size + "), " + std::to_string(kRepeats) + " files", times,
             "ZXingReader");
  }
  return 0;
}
