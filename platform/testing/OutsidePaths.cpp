#include "platform/testing/OutsidePaths.h"

#include <filesystem>

#include "platform/foundation/FileUtil.h"

namespace fs = std::filesystem;

OutsidePaths::OutsidePaths(const std::string& work, const std::string& sandbox, const std::string& name,
                           const std::string& content)
    : file(work + "/outside/" + name),
      climbed("_documents/" + fs::path(file).lexically_relative(sandbox + "/Documents").string()),
      fileURL("file://" + file),
      linked("_documents/planted/" + name),
      linkedPath(sandbox + "/Documents/planted/" + name) {
  writeFileAtomically(file, content);
  std::error_code ec;
  fs::create_directories(sandbox + "/Documents", ec);
  fs::create_symlink(work + "/outside", sandbox + "/Documents/planted", ec);
}
