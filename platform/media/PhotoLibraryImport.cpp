/*
 * Brings media into the photo library's folder and describes it in a record. A file is measured
 * first, as a picture if its header reads as one and otherwise as a movie or sound, then placed in
 * a numbered folder of its own, and the record takes its path and name from there. Bytes are
 * placed without being measured. Two atomic counters, one for folders and one for made-up names,
 * are the state kept here, and failures come back as NSError values.
 */
#include "platform/media/PhotoLibraryImport.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Clock.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/ImageSignature.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHPhotoLibrary.h"

namespace fs = std::filesystem;

namespace {
constexpr double kSlowMotionFrameRate = 100;  // high-frame-rate capture runs at 120 or 240

std::string lowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // The lambda takes unsigned char because tolower is undefined for the negative values a plain
  // char may hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

// A listed extension decides alone, so a sound-only .mp4 is still public.mpeg-4; `video` picks the
// fallback for the rest.
std::string movieType(const std::string& path, bool video) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".mov", "com.apple.quicktime-movie"}, {".mp4", "public.mpeg-4"},   {".m4v", "com.apple.m4v-video"},
      {".m4a", "com.apple.m4a-audio"},       {".mp3", "public.mp3"},      {".wav", "com.microsoft.waveform-audio"},
      {".aac", "public.aac-audio"},          {".amr", "org.3gpp.adaptive-multi-rate-audio"}};
  const std::string ext = lowerExtension(path);
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return video ? "public.movie" : "public.audio";
}

NSError importError(const std::string& text) { return NSError::make(PHPhotosErrorDomain, PHPhotosErrorInvalidResource, text); }

// One folder per placed file, so that assets may share a name.
Result<fs::path> newSlot() {
  static std::atomic<uint64_t> next{1};
  std::error_code ec;
  for (;;) {
    fs::path slot = fs::path(SimulatedPhotoLibrary::current().folder()) / std::to_string(next++);
    // An existing folder gives false without an error, as after an earlier run, since the counter
    // restarts at 1: with 1 and 2 taken, the loop ends on 3.
    if (fs::create_directory(slot, ec)) return slot;
    if (ec) return importError("cannot make a place in the library: " + ec.message());
  }
}
}  // namespace

std::optional<NSError> PhotoLibraryImport::measure(const std::string& path, PhotoLibraryRecord& record) {
  if (auto header = CGImageSourceCopyHeaderAtPath(path)) {
    const auto& p = header->properties;
    const bool turned = p.orientation && *p.orientation >= 5;  // EXIF 5..8 show a quarter turn
    record.mediaType = int64_t(PHAssetMediaType::Image);
    // A 4032 by 3024 picture with orientation 6 is recorded as 3024 by 4032; one without an
    // orientation keeps its stored sides.
    record.pixelWidth = turned ? p.pixelHeight : p.pixelWidth;
    record.pixelHeight = turned ? p.pixelWidth : p.pixelHeight;
    record.duration = 0;
    record.uniformTypeIdentifier = header->type;
    return std::nullopt;
  }
  auto media = AVURLAsset::URLAssetWithURL(path);
  if (auto error = media->loadSynchronously()) return importError("not a picture, video or sound: " + path);
  const auto videos = media->tracksWithMediaType(AVMediaTypeVideo);
  record.duration = CMTimeGetSeconds(media->duration());
  if (videos.empty()) {
    if (media->tracksWithMediaType(AVMediaTypeAudio).empty()) return importError("no picture, video or sound: " + path);
    record.mediaType = int64_t(PHAssetMediaType::Audio);
    record.uniformTypeIdentifier = movieType(path, false);
    return std::nullopt;
  }
  const auto& v = videos.front();
  const auto& t = v.preferredTransform;
  record.mediaType = int64_t(PHAssetMediaType::Video);
  // The transform's linear part turns the stored size upright, and fabs drops the sign a rotation
  // brings. For 1920 by 1080 with a=0, b=1, c=-1, d=0 the width is |-1080| = 1080 and the height
  // 1920.
  record.pixelWidth = int64_t(std::llround(std::fabs(t.a * v.naturalWidth + t.c * v.naturalHeight)));
  record.pixelHeight = int64_t(std::llround(std::fabs(t.b * v.naturalWidth + t.d * v.naturalHeight)));
  if (v.nominalFrameRate >= kSlowMotionFrameRate) record.mediaSubtypes |= PHAssetMediaSubtypeVideoHighFrameRate;
  record.uniformTypeIdentifier = movieType(path, true);
  return std::nullopt;
}

Result<std::string> PhotoLibraryImport::placeFile(const std::string& path, const std::string& name, bool move) {
  std::error_code ec;
  // Checked before a slot is made, so a missing file leaves no empty folder behind.
  if (!fs::is_regular_file(path, ec)) return importError("no file at " + path);
  auto slot = newSlot();
  if (!slot) return slot.error();
  const fs::path target = slot.value() / (name.empty() ? fs::path(path).filename() : fs::path(name).filename());
  if (move) {
    fs::rename(path, target, ec);
    if (!ec) return target.string();
    ec.clear();  // another file system: copy, then remove
  }
  // A link needs no second copy of the bytes, but both names then share one content. It fails
  // across file systems, where the copy takes over.
  fs::create_hard_link(path, target, ec);
  if (ec) {
    ec.clear();
    fs::copy_file(path, target, ec);
  }
  if (ec) {
    fs::remove_all(slot.value(), ec);
    return importError("cannot place " + path + " in the library");
  }
  if (move) fs::remove(path, ec);
  return target.string();
}

Result<std::string> PhotoLibraryImport::placeData(const std::vector<uint8_t>& data, const std::string& name) {
  auto slot = newSlot();
  if (!slot) return slot.error();
  const fs::path target = slot.value() / fs::path(name).filename();
  std::ofstream out(target, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  // Closing flushes what is still buffered, so the test after it catches a failed open, write or
  // flush alike.
  out.close();
  if (!out) {
    std::error_code ec;
    fs::remove_all(slot.value(), ec);
    return importError("cannot write into the library");
  }
  return target.string();
}

std::string PhotoLibraryImport::nameForData(const std::vector<uint8_t>& data, bool video) {
  static std::atomic<int> next{1};
  std::string ext = video ? "MOV" : "JPG";
  if (!video) {
    if (imageSignatureHasBytes(data, 0, "\x89PNG")) ext = "PNG";
    else if (imageSignatureHasBytes(data, 0, "GIF8")) ext = "GIF";
    else if (auto brand = imageSignatureISOBrand(data)) ext = "HEIC";
  } else if (auto brand = imageSignatureISOBrand(data); brand && *brand != "qt  ") {
    ext = "MP4";
  }
  // The number wraps from 9999 to 0000, so names can repeat; separate slots keep such files apart.
  char text[32];
  std::snprintf(text, sizeof text, "IMG_%04d.%s", next++ % 10000, ext.c_str());
  return text;
}

Result<PhotoLibraryRecord> PhotoLibraryImport::recordForFile(const std::string& path, const std::string& name,
                                                            bool move) {
  PhotoLibraryRecord record;
  // Measuring comes before placing: a rejected file stays where it was even when `move` is set,
  // and after a move `path` would no longer lead to it.
  if (auto error = measure(path, record)) return *error;
  auto placed = placeFile(path, name, move);
  if (!placed) return placed.error();
  record.file = placed.value();
  record.filename = fs::path(placed.value()).filename().string();
  record.creationDate = Clock::timeIntervalSince1970();
  return record;
}
