/*
 * Derives six spellings of one target file from path arithmetic and two symlinks. The constructor
 * writes the target first, then has plantPagePaths work out the climb and plant the links under
 * the sandbox's Documents.
 */
#include "platform/testing/OutsidePaths.h"

#include <filesystem>

#include "platform/foundation/FileUtil.h"

namespace fs = std::filesystem;

std::vector<std::string> plantPagePaths(const std::string& file, const std::string& root, const std::string& prefix,
                                        const std::string& tag) {
  const fs::path target(file);
  // Out of the prefix and, for a file inside, back into it: a climb either way.
  fs::path climb = target.lexically_relative(root);
  // From /w/box/Documents, /w/outside/a.txt already gives ../../outside/a.txt;
  // /w/box/Documents/a.txt gives a.txt, which becomes ../Documents/a.txt here.
  if (climb.empty() || *climb.begin() != "..") climb = fs::path("..") / fs::path(root).filename() / climb;
  std::string escaped;
  for (const auto& part : climb) escaped += "/" + (part == ".." ? std::string("%2e%2e") : part.string());
  std::error_code ec;
  fs::create_directories(root, ec);
  // Errors land in ec and are dropped, so links left by an earlier call stay and do not stop a
  // second planting.
  fs::create_symlink(target, root + "/" + tag + "-" + target.filename().string(), ec);
  fs::create_symlink(target.parent_path(), root + "/" + tag, ec);
  return {file,
          prefix + climb.string(),
          "file://" + file,
          "file://" + root + escaped,
          prefix + tag + "-" + target.filename().string(),
          prefix + tag + "/" + target.filename().string()};
}

OutsidePaths::OutsidePaths(const std::string& work, const std::string& sandbox, const std::string& name,
                           const std::string& content)
    : file(work + "/outside/" + name), linkedPath(sandbox + "/Documents/planted/" + name) {
  writeFileAtomically(file, content);
  pagePaths_ = plantPagePaths(file, sandbox + "/Documents", "_documents/", "planted");
}
