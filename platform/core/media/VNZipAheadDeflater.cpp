#include "platform/core/media/VNZipAheadDeflater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/DispatchSemaphore.h"

namespace {
// What libzip's own deflate uses.
constexpr int kWindowBits = -MAX_WBITS;  // raw deflate, as zip entries hold it
constexpr int kMemoryLevel = MAX_MEM_LEVEL;

struct Deflated {
  std::vector<unsigned char> data;  // let go once written
  uint64_t deflatedSize = 0;
  uint32_t crc = 0;
  bool ok = false;
  int error = ZIP_ER_READ;  // when not ok
  int systemError = 0;
};

// Through the one reader, which refuses a file swapped for a fifo or a device since it was
// listed, and reads no more than was listed.
bool readWhole(const std::string& path, uint64_t size, std::vector<unsigned char>& bytes, int& systemError) {
  auto read = readFileContents(path, size);
  if (!read) {
    systemError = EIO;
    return false;
  }
  bytes = std::move(read).value();
  systemError = 0;
  // A file that changed size since it was listed is written as it is now by libzip; here
  // it is refused rather than cut.
  return bytes.size() == size;
}

Deflated deflateFile(const std::string& path, uint64_t size, int level) {
  Deflated out;
  std::vector<unsigned char> bytes;
  if (!readWhole(path, size, bytes, out.systemError)) return out;
  out.crc = static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), bytes.data(), bytes.size()));
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    out.error = ZIP_ER_ZLIB;
    return out;
  }
  out.data.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = bytes.data();
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data.data();
  stream.avail_out = static_cast<uInt>(out.data.size());
  const int result = deflate(&stream, Z_FINISH);
  out.data.resize(stream.total_out);
  out.deflatedSize = stream.total_out;
  deflateEnd(&stream);
  out.ok = result == Z_STREAM_END;
  if (!out.ok) out.error = ZIP_ER_ZLIB;
  return out;
}
}  // namespace

// Shared with the pool's tasks, which may finish after the deflater is gone.
struct VNZipAheadDeflater::State {
  struct File {
    std::string path;
    uint64_t size = 0;
    time_t mtime = 0;
    zip_file_attributes_t attributes{};  // as libzip's own file source gives them
    std::optional<Deflated> deflated;    // set by the pool, before `ready` is signalled
    // A wait the scheduler sees, so a pool thread waiting here lets the pool grow.
    DispatchSemaphore ready;
    bool awaited = false, written = false;  // writer's thread only
  };

  int level = 6;
  std::deque<File> files;    // stays in place as files are added
  size_t nextToStart = 0;    // writer's thread only
  uint64_t aheadBytes = 0;   // writer's thread only: started and not yet written
  std::atomic<bool> cancelled{false};

  // Starts the files after `index` that fit the bound, and `index` itself.
  void startThrough(size_t index, const std::shared_ptr<State>& self) {
    while (nextToStart < files.size() &&
           (nextToStart <= index || aheadBytes + files[nextToStart].size <= kAheadBytes)) {
      File& file = files[nextToStart++];
      aheadBytes += file.size;
      DispatchQueue::global()->async([self, &file] {
        if (self->cancelled) return;  // nobody waits any more
        file.deflated = deflateFile(file.path, file.size, self->level);
        file.ready.signal();
      });
    }
  }

  const Deflated& await(size_t index, const std::shared_ptr<State>& self) {
    File& file = files[index];
    if (!file.awaited) {
      startThrough(index, self);
      file.ready.wait();
      file.awaited = true;
    }
    return *file.deflated;
  }

  void release(size_t index) {
    File& file = files[index];
    if (file.written) return;
    file.written = true;
    aheadBytes -= file.size;
    file.deflated->data = {};
  }
};

namespace {
struct Source {
  std::shared_ptr<VNZipAheadDeflater::State> state;
  size_t index = 0;
  size_t offset = 0;
  bool opened = false;
  zip_error_t error;
};

zip_int64_t fail(Source& source, int code, int systemError = 0) {
  zip_error_set(&source.error, code, systemError);
  return -1;
}

zip_int64_t sourceCallback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<Source*>(user);
  auto& state = *source.state;
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
      if (length < sizeof(zip_file_attributes_t)) return fail(source, ZIP_ER_INVAL);
      *static_cast<zip_file_attributes_t*>(data) = state.files[source.index].attributes;
      return sizeof(zip_file_attributes_t);
    case ZIP_SOURCE_STAT: {
      if (length < sizeof(zip_stat_t)) return fail(source, ZIP_ER_INVAL);
      const Deflated& deflated = state.await(source.index, source.state);
      if (!deflated.ok) return fail(source, deflated.error, deflated.systemError);
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      const auto& file = state.files[source.index];
      st->size = file.size;
      st->comp_size = deflated.deflatedSize;
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      st->crc = deflated.crc;
      st->mtime = file.mtime;
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME |
                  ZIP_STAT_COMP_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN: {
      // The data is let go once written: a second reading is refused, never given short.
      if (source.opened) return fail(source, ZIP_ER_INTERNAL);
      const Deflated& deflated = state.await(source.index, source.state);
      if (!deflated.ok) return fail(source, deflated.error, deflated.systemError);
      source.opened = true;
      source.offset = 0;
      return 0;
    }
    case ZIP_SOURCE_READ: {
      const auto& bytes = state.files[source.index].deflated->data;
      const size_t n = std::min<size_t>(length, bytes.size() - source.offset);
      std::memcpy(data, bytes.data() + source.offset, n);
      source.offset += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      state.release(source.index);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source.error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source.error);
      delete &source;
      return 0;
    default:
      return fail(source, ZIP_ER_OPNOTSUPP);
  }
}
}  // namespace

VNZipAheadDeflater::VNZipAheadDeflater(int level) : state_(std::make_shared<State>()) { state_->level = level; }

VNZipAheadDeflater::~VNZipAheadDeflater() { state_->cancelled = true; }

zip_source_t* VNZipAheadDeflater::sourceFor(zip_t* archive, const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
    return nullptr;
  // libzip's file source tells the file's mode and system; it reads nothing until opened.
  zip_file_attributes_t attributes;
  zip_source_t* fileSource = zip_source_file(archive, path.c_str(), 0, -1);
  if (!fileSource) return nullptr;
  const bool described = zip_source_get_file_attributes(fileSource, &attributes) == 0;
  zip_source_free(fileSource);
  if (!described) return nullptr;
  auto* source = new Source;
  source->state = state_;
  source->index = state_->files.size();
  zip_error_init(&source->error);
  State::File file;
  file.path = path;
  file.size = static_cast<uint64_t>(st.st_size);
  file.mtime = st.st_mtime;
  file.attributes = attributes;
  state_->files.push_back(std::move(file));
  zip_source_t* made = zip_source_function(archive, &sourceCallback, source);
  if (!made) {
    zip_error_fini(&source->error);
    delete source;
    state_->files.pop_back();
  }
  return made;
}
