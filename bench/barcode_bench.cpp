// Barcode reading against the barcode library's own command-line reader, side by side in one
// run: a QR Code at three sizes, a larger QR Code, an EAN-13 and a PDF417, each as a
// PNG file decoded from the file to its text. Ours goes the plugins' way (decode the file,
// grey levels, our binariser, the reader with our QR data layer); ZXingReader reads the same
// files, each given many times in one process so that its start-up is spread over them.
// Prints the time per image of each side and their ratio (ours over theirs: below 1 is faster).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <stdlib.h>

#include "platform/barcode/BarcodeResult.h"
#include "platform/barcode/BarcodeTestImages.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CGImage.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/BarcodeReading.h"

namespace fs = std::filesystem;

namespace {
constexpr int kRepeats = 40;

struct ScratchDir {
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "vexo-barcode-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

double seconds(const std::function<bool()>& work) {
  auto start = std::chrono::steady_clock::now();
  if (!work()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
  for (int i = 0; i < repeats; ++i) command += " '" + file + "'";
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
}  // namespace

int main() {
  registerBarcodeReading(ClassTable::shared());
  ScratchDir dir;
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
  const bool haveTool = std::system("command -v ZXingReader >/dev/null 2>&1") == 0;
  std::printf("%-28s %10s %14s %14s %8s\n", "image", "pixels", "ours ms/img", "ZXingReader", "ratio");
  for (const auto& image : images) {
    std::string file = dir.path + "/" + std::to_string(&image - images) + ".png";
    auto png = image.picture->pngData();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    double ourTime = seconds([&] {
      for (int i = 0; i < kRepeats; ++i)
        if (!ours(file)) return false;
      return true;
    });
    double theirTime = haveTool ? seconds([&] { return theirs(file, kRepeats); }) : -1;
    std::string size = std::to_string(image.picture->width()) + "x" + std::to_string(image.picture->height());
    if (ourTime < 0) {
      std::printf("%-28s %10s %14s\n", image.name.c_str(), size.c_str(), "failed");
      continue;
    }
    double ourMs = 1000 * ourTime / kRepeats;
    if (theirTime < 0) {
      std::printf("%-28s %10s %14.2f %14s\n", image.name.c_str(), size.c_str(), ourMs, "not available");
      continue;
    }
    double theirMs = 1000 * theirTime / kRepeats;
    std::printf("%-28s %10s %14.2f %14.2f %8.2f\n", image.name.c_str(), size.c_str(), ourMs, theirMs, ourMs / theirMs);
  }
  return 0;
}
