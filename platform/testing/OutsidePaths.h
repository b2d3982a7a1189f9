#pragma once
// For host tests of features that read files pages name: a file outside every folder pages
// may read, and the ways a page could name it. The file lies in `work`/outside (a folder
// outside the sandbox); links planted in the sandbox's Documents ("_documents/planted" to the
// folder, "_documents/planted-NAME" to the file) lead there.
#include <string>
#include <vector>

// The six ways a page can name `file` from `root`, a folder pages may read whose page prefix
// is `prefix` ("_doc/"): the absolute path, a climb by ".." out of the prefix, a file URL, a
// file URL climbing by "%2e%2e", a link in `root` naming the file (`tag`-NAME) and a link in
// `root` naming its folder (`tag`/NAME). Plants the two links now; for tables of cases.
std::vector<std::string> plantPagePaths(const std::string& file, const std::string& root, const std::string& prefix,
                                        const std::string& tag);

struct OutsidePaths {
  // Writes `content` to `work`/outside/`name` and plants the links in `sandbox`/Documents.
  OutsidePaths(const std::string& work, const std::string& sandbox, const std::string& name,
               const std::string& content);

  std::string file;        // the file's absolute path
  std::string linkedPath;  // the file through the folder link, as a sandbox path
  // The six ways of plantPagePaths, from "_documents/".
  const std::vector<std::string>& pagePaths() const { return pagePaths_; }

 private:
  std::vector<std::string> pagePaths_;
};
