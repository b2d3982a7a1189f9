#pragma once
// Room for the markers and models one long marker list makes (and for the views of a map
// with many markers), mapped at once (in huge pages where the system allows) instead of
// allocated one by one: a hundred thousand markers grew the heap a page at a time, and
// touching those fresh pages cost more than reading the list. Objects made here hold the
// arena; its room goes back only with the last of them, so a few markers kept from a long
// list keep all of it. Objects are made on one thread at a time (the map queue, or the main
// thread for views); they may go on any thread.
#include <cstddef>
#include <memory>
#include <utility>

class VNMapMarkerArena {
 public:
  // From this many objects (a marker list, the markers a map holds) an arena pays for itself.
  static constexpr size_t kObjectsWorthAnArena = 4096;

  // Room for about `bytes`; objects past it are allocated one by one as usual.
  explicit VNMapMarkerArena(size_t bytes);
  ~VNMapMarkerArena();
  VNMapMarkerArena(const VNMapMarkerArena&) = delete;
  VNMapMarkerArena& operator=(const VNMapMarkerArena&) = delete;

  // A T made from `args` in `arena`'s room, or on the heap when there is no arena or no room left.
  template <class T, class... Args>
  static std::shared_ptr<T> make(const std::shared_ptr<VNMapMarkerArena>& arena, Args&&... args);

  // For objects made one at a time (views of a map with many markers): `current` while it has
  // room for one more of `bytes`, else a new arena for some thousands put in its place. Earlier
  // ones go with the last of their objects.
  static const std::shared_ptr<VNMapMarkerArena>& roomFor(std::shared_ptr<VNMapMarkerArena>& current, size_t bytes);

  // `bytes` of the room, or null when it is used up.
  void* take(size_t bytes);
  // Returns what `take` gave; the room itself is not reused.
  void give(void* at, size_t bytes);
  bool holds(const void* at) const { return at >= begin_ && at < end_; }
  // Bytes `take` can still give.
  size_t room() const { return static_cast<size_t>(end_ - next_); }

 private:
  void* mapping_ = nullptr;
  size_t mapped_ = 0;
  char* begin_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

template <class T>
class VNMapMarkerArenaAllocator {
 public:
  using value_type = T;
  explicit VNMapMarkerArenaAllocator(std::shared_ptr<VNMapMarkerArena> arena) : arena_(std::move(arena)) {}
  template <class U>
  VNMapMarkerArenaAllocator(const VNMapMarkerArenaAllocator<U>& other) : arena_(other.arena()) {}

  T* allocate(size_t n) {
    if (void* at = arena_->take(n * sizeof(T))) return static_cast<T*>(at);
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* at, size_t n) {
    if (arena_->holds(at))
      arena_->give(at, n * sizeof(T));
    else
      std::allocator<T>().deallocate(at, n);
  }
  const std::shared_ptr<VNMapMarkerArena>& arena() const { return arena_; }
  template <class U>
  bool operator==(const VNMapMarkerArenaAllocator<U>& other) const {
    return arena_ == other.arena();
  }

 private:
  std::shared_ptr<VNMapMarkerArena> arena_;
};

template <class T, class... Args>
std::shared_ptr<T> VNMapMarkerArena::make(const std::shared_ptr<VNMapMarkerArena>& arena, Args&&... args) {
  if (!arena) return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(VNMapMarkerArenaAllocator<T>(arena), std::forward<Args>(args)...);
}
