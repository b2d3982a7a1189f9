/*
 * Creates the folder with mkdtemp, which rewrites the pattern in place, and ignores errors when
 * deleting it.
 */
#include "bench/BenchScratch.h"

#include <filesystem>

#include <stdlib.h>

namespace fs = std::filesystem;

BenchScratch::BenchScratch() {
  std::string pattern = (fs::temp_directory_path() / "vexo-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

BenchScratch::~BenchScratch() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}
