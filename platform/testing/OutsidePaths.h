#pragma once
// For host tests of features that read files pages name: a file outside every folder pages
// may read, and the ways a page could name it. The file lies in `work`/outside (a folder
// outside the sandbox); a link planted in the sandbox's Documents ("_documents/planted")
// leads there.
#include <string>
#include <vector>

struct OutsidePaths {
  // Writes `content` to `work`/outside/`name` and plants the link in `sandbox`/Documents.
  OutsidePaths(const std::string& work, const std::string& sandbox, const std::string& name,
               const std::string& content);

  std::string file;      // the file's absolute path
  std::string climbed;   // the file by ".." out of "_documents/"
  std::string fileURL;   // "file://" and the path
  std::string linked;    // "_documents/planted/" and the name
  std::string linkedPath;  // the same as a sandbox path
  // The four ways above, for tables of cases.
  std::vector<std::string> pagePaths() const { return {file, climbed, fileURL, linked}; }
};
