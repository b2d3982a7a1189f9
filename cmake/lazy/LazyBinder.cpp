// The binder of libraries loaded on first call (cmake/LazyLibraries.cmake): opens the
// library once and fills a function's slot with the function's address. Any thread may
// call; two threads binding one function at once store the same address.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// Laid out by the generated stubs.
struct LazyLibrary {
  const char* soname;
  const char* const* names;
  void** slots;
  void* handle;
};

[[noreturn]] void failToBind(const LazyLibrary& library, const char* what) {
  // As the loader at start-up would: the app cannot go on without a library it links.
  const char* reason = dlerror();
  std::fprintf(stderr, "%s: %s: %s\n", library.soname, what, reason ? reason : "not found");
  std::abort();
}
}  // namespace

extern "C" void* vexo_lazy_bind(LazyLibrary* library, uint32_t index) {
  std::atomic_ref<void*> handle(library->handle);
  void* opened = handle.load(std::memory_order_acquire);
  if (!opened) {
    // Global, as linking it would have made it; the loader counts repeated opens.
    opened = dlopen(library->soname, RTLD_LAZY | RTLD_GLOBAL);
    if (!opened) failToBind(*library, "cannot be loaded");
    handle.store(opened, std::memory_order_release);
  }
  void* function = dlsym(opened, library->names[index]);
  if (!function) failToBind(*library, library->names[index]);
  std::atomic_ref<void*>(library->slots[index]).store(function, std::memory_order_release);
  return function;
}
