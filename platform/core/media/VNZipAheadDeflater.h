#pragma once
// Deflates an archive's files on the global pool ahead of libzip, which writes the entries
// in order and copies each one's deflated data as it stands. A file is read whole, so only
// files up to kMaxFileBytes are taken, and the files deflated but not yet written stay
// under kAheadBytes (at least the one being written). The data is what libzip would deflate
// itself: raw deflate at the given level, libzip's window and memory settings.
// Made and used on one thread; the sources it hands out must be used before it goes away.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

class VNZipAheadDeflater {
 public:
  static constexpr uint64_t kMaxFileBytes = 8u << 20;
  static constexpr uint64_t kAheadBytes = 64u << 20;

  explicit VNZipAheadDeflater(int level);
  ~VNZipAheadDeflater();
  VNZipAheadDeflater(const VNZipAheadDeflater&) = delete;
  VNZipAheadDeflater& operator=(const VNZipAheadDeflater&) = delete;

  // A source of the file's deflated data, for the next entry of `archive` (files are
  // written in the order they are added); null when the file is larger than kMaxFileBytes
  // or is not a regular file, which libzip then reads and deflates itself.
  zip_source_t* sourceFor(zip_t* archive, const std::string& path);

  struct State;

 private:
  std::shared_ptr<State> state_;
};
