/*
 * Measures a file or a folder by walking directory entries, with one size and two counts passed by
 * reference through the recursion. Entry types are read without following links, so a link back to
 * a parent cannot cause endless descent.
 */
#include "platform/core/bundle/JLFSUtil.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
void visit(const fs::path& dir, bool deep, uint64_t& size, int64_t& dirs, int64_t& files) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    auto status = it->symlink_status(ec);
    // An unreadable entry is left out; without the clear, the loop condition would end the walk
    // here.
    if (ec) {
      ec.clear();
      continue;
    }
    if (fs::is_directory(status)) {
      ++dirs;
      if (deep) visit(it->path(), deep, size, dirs, files);
    } else {
      ++files;
      auto bytes = fs::is_symlink(status) ? 0 : it->file_size(ec);
      if (!ec) size += bytes;
      ec.clear();
    }
  }
}
}  // namespace

uint64_t JLFSUtil::folderSizeAtPath(const std::string& path, bool deep, int64_t* dirCount, int64_t* fileCount) {
  uint64_t size = 0;
  int64_t dirs = 0, files = 0;
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  if (!ec && fs::is_directory(status)) {
    visit(path, deep, size, dirs, files);
  } else if (!ec && fs::is_regular_file(status)) {
    size = fs::file_size(path, ec);
    if (ec) size = 0;
  }
  if (dirCount) *dirCount = dirs;
  if (fileCount) *fileCount = files;
  return size;
}
