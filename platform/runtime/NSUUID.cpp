/*
 * Draws 128 random bits, stamps the version and variant into them and stores the result once as
 * upper-case text, which UUIDString then returns.
 */
#include "platform/runtime/NSUUID.h"

#include <cstdio>
#include <random>

NSUUID::NSUUID() {
  // One generator per thread, seeded on that thread's first use, so construction needs no lock.
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  uint64_t hi = generator(), lo = generator();
  hi = (hi & ~0xF000ULL) | 0x4000ULL;                     // version 4
  lo = (lo & ~(0xC0ULL << 56)) | (0x80ULL << 56);         // RFC 4122 variant
  // 32 hex digits, four hyphens and the terminating null.
  char buffer[37];
  std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
  text_ = buffer;
}
