/*
 * Maps one block and hands it out by moving next_ forward, never reusing a piece. When take
 * returns null, the allocator turns to the heap; a failed mapping leaves the pointers null, so
 * that happens from the first object. Under AddressSanitizer, room not handed out or already given
 * back is poisoned.
 */
#include "plugins/location/VNMapMarkerArena.h"

#include <sys/mman.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VN_ARENA_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define VN_ARENA_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define VN_ARENA_POISON(at, bytes) ((void)(at), (void)(bytes))
#define VN_ARENA_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
constexpr size_t kAlignment = alignof(std::max_align_t);
}  // namespace

VNMapMarkerArena::VNMapMarkerArena(size_t bytes) {
  // A request of 3 MiB gives 4 MiB of room and maps 6, so rounding the start up still leaves the
  // whole room inside the mapping.
  const size_t room = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  const size_t mapped = room + kHugePage;  // so the room starts on a huge-page boundary
  void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return;  // every object then goes on the heap
  mapping_ = map;
  mapped_ = mapped;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(map) + kHugePage - 1) & ~(kHugePage - 1);
  begin_ = next_ = reinterpret_cast<char*>(start);
  end_ = begin_ + room;
  ::madvise(begin_, room, MADV_HUGEPAGE);  // a hint: plain pages when refused
  VN_ARENA_POISON(begin_, room);
}

VNMapMarkerArena::~VNMapMarkerArena() {
  if (!mapping_) return;
  VN_ARENA_UNPOISON(begin_, static_cast<size_t>(end_ - begin_));
  ::munmap(mapping_, mapped_);
}

const std::shared_ptr<VNMapMarkerArena>& VNMapMarkerArena::roomFor(std::shared_ptr<VNMapMarkerArena>& current,
                                                                   size_t bytes) {
  constexpr size_t kObjectsPerArena = 4096;
  // Replacing current drops only this reference; objects made earlier keep their arena alive
  // through their allocators.
  if (!current || current->room() < bytes) current = std::make_shared<VNMapMarkerArena>(kObjectsPerArena * bytes);
  return current;
}

void* VNMapMarkerArena::take(size_t bytes) {
  // With 16-byte alignment, 20 bytes use up 32, keeping the next piece aligned.
  const size_t rounded = (bytes + kAlignment - 1) & ~(kAlignment - 1);
  if (static_cast<size_t>(end_ - next_) < rounded) return nullptr;
  void* at = next_;
  next_ += rounded;
  VN_ARENA_UNPOISON(at, bytes);
  return at;
}

void VNMapMarkerArena::give(void* at, size_t bytes) { VN_ARENA_POISON(at, bytes); }
