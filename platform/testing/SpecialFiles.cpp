/*
 * Makes paths that resist reading and, for root, takes away the power to ignore a file's mode on
 * one thread, so that an unreadable file really refuses. The guard lowers two capabilities when
 * built and raises them when destroyed, so both must happen on the same thread. For other users it
 * changes nothing and counts as effective.
 */
#include "platform/testing/SpecialFiles.h"

#include <cstdlib>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/foundation/FileUtil.h"

namespace {
// The two capabilities that let root read and search past a file's mode.
constexpr uint32_t kReadOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool threadCapabilities(__user_cap_data_struct (&data)[2], bool set) {
  // Version 3 splits each set over two 32-bit words, hence two entries; both override bits lie in
  // the first. Pid 0 means the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}  // namespace

const char* SpecialFiles::name(SpecialFile kind) {
  switch (kind) {
    case SpecialFile::Folder: return "folder";
    case SpecialFile::Fifo: return "fifo";
    case SpecialFile::Unreadable: return "unreadable";
  }
  return "?";
}

bool SpecialFiles::make(const std::string& path, SpecialFile kind, const std::vector<uint8_t>& content) {
  switch (kind) {
    case SpecialFile::Folder: return ::mkdir(path.c_str(), 0755) == 0;
    case SpecialFile::Fifo: return ::mkfifo(path.c_str(), 0644) == 0;
    case SpecialFile::Unreadable:
      // The mode is cleared last, once the content is in place.
      return writeFileAtomically(path, content.data(), content.size()) && ::chmod(path.c_str(), 0) == 0;
  }
  return false;
}

bool SpecialFiles::hostCanRunWithoutReadOverride() {
  if (::geteuid() != 0) return true;
  // The trial command runs once per process and its answer is kept; a missing setpriv counts as
  // no.
  static const bool can =
      std::system("setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search "
                  "true >/dev/null 2>&1") == 0;
  return can;
}

SpecialFiles::ThreadWithoutReadOverride::ThreadWithoutReadOverride() {
  if (::geteuid() != 0) {
    effective_ = true;
    return;
  }
  __user_cap_data_struct data[2] = {};
  if (!threadCapabilities(data, false)) return;
  const uint32_t had = data[0].effective & kReadOverride;
  // The permitted set keeps the bits, which is what lets the destructor raise them again.
  data[0].effective &= ~kReadOverride;
  if (!threadCapabilities(data, true)) return;
  // Bits that were already off do not count as dropped, so the destructor leaves them off.
  dropped_ = had != 0;
  effective_ = true;
}

SpecialFiles::ThreadWithoutReadOverride::~ThreadWithoutReadOverride() {
  if (!dropped_) return;
  __user_cap_data_struct data[2] = {};
  if (!threadCapabilities(data, false)) return;
  // Masking with the permitted set avoids asking for a bit the thread may not raise, which would
  // make the whole capset fail.
  data[0].effective |= data[0].permitted & kReadOverride;
  threadCapabilities(data, true);
}
