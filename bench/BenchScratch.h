#pragma once
// A fresh folder under the temporary folder for one benchmark's files, removed at the end.
// One owner; main thread only.
#include <string>

class BenchScratch {
 public:
  BenchScratch();
  ~BenchScratch();
  BenchScratch(const BenchScratch&) = delete;
  BenchScratch& operator=(const BenchScratch&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
