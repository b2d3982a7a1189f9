#include "platform/graphics/JPEGHeader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/foundation/FileUtil.h"

namespace {
constexpr size_t kReadLimit = 64 * 1024;
constexpr int kOrientationTag = 0x0112;
constexpr int kShortType = 3;

// The file's first bytes, read as far as the parse asks and no further than kReadLimit: a
// header usually ends within the first few kilobytes, so most of the limit is never read.
class Prefix {
 public:
  explicit Prefix(const std::string& path) {
    // The one open: a fifo or a device is refused rather than waited on.
    if (auto opened = openRegularFile(path, O_RDONLY)) fd_ = opened.value();
  }
  ~Prefix() {
    if (fd_ >= 0) ::close(fd_);
  }
  Prefix(const Prefix&) = delete;
  Prefix& operator=(const Prefix&) = delete;

  // Whether the first `end` bytes are there, reading more when they are not yet.
  bool has(size_t end) {
    while (bytes_.size() < end && fd_ >= 0 && bytes_.size() < kReadLimit) {
      const size_t filled = bytes_.size();
      bytes_.resize(std::min(kReadLimit, std::max({end, 2 * filled, size_t(4096)})));
      ssize_t n;
      do n = ::read(fd_, bytes_.data() + filled, bytes_.size() - filled);
      while (n < 0 && errno == EINTR);
      bytes_.resize(filled + size_t(std::max<ssize_t>(n, 0)));
      if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
      }
    }
    return bytes_.size() >= end;
  }
  const uint8_t& operator[](size_t at) const { return bytes_[at]; }

 private:
  int fd_ = -1;
  std::vector<uint8_t> bytes_;
};

// Reads the TIFF structure of an EXIF block: offsets count from the start of `tiff`.
class TIFFReader {
 public:
  TIFFReader(const uint8_t* tiff, size_t size) : tiff_(tiff), size_(size) {}
  bool has(size_t offset, size_t length) const { return offset <= size_ && length <= size_ - offset; }
  bool bigEndian() const { return tiff_[0] == 'M'; }
  unsigned u16(size_t at) const {
    return bigEndian() ? unsigned(tiff_[at] << 8 | tiff_[at + 1]) : unsigned(tiff_[at + 1] << 8 | tiff_[at]);
  }
  uint32_t u32(size_t at) const {
    return bigEndian() ? uint32_t(u16(at)) << 16 | u16(at + 2) : uint32_t(u16(at + 2)) << 16 | u16(at);
  }

 private:
  const uint8_t* tiff_;
  size_t size_;
};

enum class Exif { NoOrientation, Orientation, Unreadable };

// The orientation in the first directory of an APP1 "Exif" block, as the image library
// reads it: values outside 1..8 count as 1.
Exif orientationIn(const uint8_t* block, size_t size, int& orientation) {
  static const uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (size < 6 + 8 || !std::equal(kExif, kExif + 6, block)) return Exif::Unreadable;
  const uint8_t* tiff = block + 6;
  const TIFFReader r(tiff, size - 6);
  const bool ii = tiff[0] == 'I' && tiff[1] == 'I', mm = tiff[0] == 'M' && tiff[1] == 'M';
  if ((!ii && !mm) || r.u16(2) != 42) return Exif::Unreadable;
  const uint32_t ifd = r.u32(4);
  if (!r.has(ifd, 2)) return Exif::Unreadable;
  const unsigned entries = r.u16(ifd);
  if (!r.has(ifd + 2, size_t(entries) * 12)) return Exif::Unreadable;
  for (unsigned i = 0; i < entries; ++i) {
    const size_t entry = ifd + 2 + size_t(i) * 12;
    if (r.u16(entry) != kOrientationTag) continue;
    if (r.u16(entry + 2) != kShortType || r.u32(entry + 4) != 1) return Exif::Unreadable;
    const unsigned value = r.u16(entry + 8);
    orientation = value >= 1 && value <= 8 ? int(value) : 1;
    return Exif::Orientation;
  }
  return Exif::NoOrientation;
}

// The checks the decoder makes of its tables while it reads the header.
bool validTables(uint8_t marker, const uint8_t* segment, size_t size) {
  size_t at = 0;
  if (marker == 0xDB) {  // quantisation tables: 64 entries of 8 or 16 bits each
    while (at < size) {
      const int precision = segment[at] >> 4, index = segment[at] & 15;
      if (precision > 1 || index > 3 || at + 1 + 64 * size_t(precision + 1) > size) return false;
      at += 1 + 64 * size_t(precision + 1);
    }
    return true;
  }
  if (marker == 0xC4) {  // Huffman tables: 16 counts, then as many symbols
    while (at < size) {
      if (at + 17 > size || (segment[at] >> 4) > 1 || (segment[at] & 15) > 3) return false;
      size_t symbols = 0;
      for (int i = 1; i <= 16; ++i) symbols += segment[at + i];
      if (symbols > 256 || at + 17 + symbols > size) return false;
      at += 17 + symbols;
    }
    return true;
  }
  if (marker == 0xDD) return size == 2;  // restart interval
  return true;
}

bool isSupportedFrame(uint8_t marker) {
  // Baseline, extended, progressive, and their arithmetic-coded forms.
  return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}
bool isOtherFrame(uint8_t marker) {
  return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
}  // namespace

std::optional<JPEGHeader> JPEGHeaderReadAtPath(const std::string& path) {
  Prefix bytes(path);
  if (!bytes.has(4) || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  JPEGHeader header;
  bool frame = false, exif = false;
  size_t at = 2;
  while (bytes.has(at + 4)) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA) return frame ? std::optional<JPEGHeader>(header) : std::nullopt;  // the first scan
    if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) return std::nullopt;
    const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
    if (length < 2 || !bytes.has(at + 2 + length)) return std::nullopt;
    const uint8_t* segment = &bytes[at + 4];
    const size_t size = length - 2;
    if (marker == 0xE1 && size >= 6 && std::equal(segment, segment + 4, "Exif")) {
      if (exif) return std::nullopt;  // which block counts is the library's to say
      exif = true;
      int orientation = 1;
      switch (orientationIn(segment, size, orientation)) {
        case Exif::Unreadable: return std::nullopt;
        case Exif::Orientation: header.orientation = orientation; break;
        case Exif::NoOrientation: break;
      }
    } else if (isSupportedFrame(marker)) {
      if (frame || size < 6) return std::nullopt;
      const int precision = segment[0], components = segment[5];
      header.height = segment[1] << 8 | segment[2];
      header.width = segment[3] << 8 | segment[4];
      if (precision != 8 || header.width == 0 || header.height == 0 ||
          (components != 1 && components != 3 && components != 4) || size != 6 + 3 * size_t(components))
        return std::nullopt;
      for (int c = 0; c < components; ++c) {
        const uint8_t sampling = segment[6 + 3 * c + 1], table = segment[6 + 3 * c + 2];
        if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 || (sampling & 15) > 4 || table > 3)
          return std::nullopt;
      }
      frame = true;
    } else if (isOtherFrame(marker) || !validTables(marker, segment, size)) {
      return std::nullopt;
    }
    at += 2 + length;
  }
  return std::nullopt;
}
