/*
 * Serves random numbers from one shared engine, seeded from the system at first use.
 */
#include "platform/device/RandomSource.h"

#include <mutex>
#include <random>

namespace {
std::mutex& generatorMutex() {
  static std::mutex m;
  return m;
}
std::mt19937& generator() {  // guarded by generatorMutex()
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}
}  // namespace

uint32_t arc4random() {
  std::lock_guard<std::mutex> lock(generatorMutex());
  return uint32_t(generator()());
}

void arc4randomSeed(uint64_t seed) {
  std::lock_guard<std::mutex> lock(generatorMutex());
  // Only the low 32 bits count: 1 and 0x100000001 give the same sequence.
  generator().seed(uint32_t(seed));
}
