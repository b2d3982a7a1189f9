#pragma once
// Page paths and sandbox paths. A page names files with the prefixes "_www/" (the app's www
// folder in the bundle, read only), "_doc/" (the app's private documents), "_documents/"
// (the sandbox's Documents), "_downloads/" (Library/downloads), with "file://" URLs,
// absolute paths, or paths relative to the page. Every mapped path is standardised ("." and
// ".." resolved). Path arithmetic plus existence checks; the permission tests resolve symbolic
// links first, so a link inside a root cannot lead outside. Any thread.
#include <optional>
#include <string>
#include <vector>

class JLPathContext;

class JLPathUtil {
 public:
  // A page path to a sandbox path; `basePath` is the page's folder (a path or a "file://"
  // URL), used for relative paths (the www folder when empty). Empty for an empty path.
  static std::optional<std::string> h5Path2SysPath(const std::string& path, const std::string& basePath,
                                                   const JLPathContext& context);
  // A sandbox path back to a page path ("_doc/a.txt"); other paths stay absolute.
  static std::optional<std::string> relativePath(const std::string& sysPath, const JLPathContext& withContext);
  // An absolute path to a page path: relativePath's answer, under the name pages convert with.
  static std::optional<std::string> sysPath2H5path(const std::string& sysPath, const JLPathContext& withContext);
  // A page path to a sandbox path, relative paths against the app's private documents.
  static std::optional<std::string> absolutePath(const std::string& path, const JLPathContext& withContext);
  // An output file: `path` names a file, or a folder ("/" at the end, or an existing folder),
  // or nothing (the app's private documents); in a folder the name is `suggestedFilename`
  // or `prefix` + a time stamp + "." + `suffix`. Unless `allowSameName`, an existing file is
  // not reused: a counter is added to the name.
  static std::string absolutePath(const std::string& path, const std::string& prefix, const std::string& suffix,
                                  const JLPathContext& context);
  static std::string absolutePath(const std::string& path, const std::string& prefix, const std::string& suffix,
                                  bool allowSameName, const JLPathContext& context);
  static std::string absolutePath(const std::string& path, const std::string& suggestedFilename,
                                  const std::string& prefix, const std::string& suffix, bool allowSameName,
                                  const JLPathContext& context);
  // An output file in a suggested folder: `path` (a page path, an absolute path, or a bare
  // name taken inside `suggestedPath`) names the file or a folder; without it the file goes
  // into `suggestedPath` named `suggestedFilename` or `prefix` + time stamp + "." + `suffix`.
  // An existing file is never reused: a counter is added to the name.
  static std::string absolutePath(const std::string& path, const std::string& suggestedPath,
                                  const std::string& suggestedFilename, const std::string& prefix,
                                  const std::string& suffix, const JLPathContext& context);
  // The MIME type of a file from its extension; nullopt when it has no known one.
  static std::optional<std::string> getMimeTypeFromPath(const std::string& path);
  // Whether pages may write there: inside the app's private documents, Documents, the
  // downloads or the temporary folder, with links and ".." resolved as the system will
  // follow them, so neither can lead out.
  static bool allowsWritePath(const std::string& sysPath, const JLPathContext& withContext);
  // Whether pages may read there: the file feature's rule, inside the app's www folder, its
  // private documents, Documents, the downloads or the temporary folder, links resolved.
  static bool allowsReadPath(const std::string& sysPath, const JLPathContext& withContext);
  // h5Path2SysPath's answer where pages may read it (allowsReadPath); nullopt elsewhere.
  static std::optional<std::string> h5Path2ReadablePath(const std::string& path, const std::string& basePath,
                                                        const JLPathContext& context);

  static std::string runtimeDocumentPath();
  static std::string runtimeDownloadPath();
  static std::string runtimeTmpPath();
  // The runtime's own data folder (Library/runtime), for files of its services.
  static std::string runtimeDataPath();
  // A name `prefix` + time stamp + "." + `ext` that does not exist yet in `inPath` (made
  // when `create`); answers the full path.
  static std::string uniqueFileNameWithPrefix(const std::string& prefix, const std::string& ext,
                                              const std::string& inPath, bool create);
  // The URL of the folder that holds `url` ("file:///w/a/b.html" -> "file:///w/a/").
  static std::string getUpOneLevelUrl(const std::string& url);
  // The file of a picture at a scale: "a/b.png" at 2 is "a/b@2x.png".
  static std::string getRetainPath(const std::string& path, int scale);
  // A path in `inPath` named by a fresh UUID, with no file there yet; creates nothing.
  static std::string uniquePathInPath(const std::string& inPath);

  // Whether `path` (a page path, file URL or plain path) names a file rather than a folder:
  // its last component has an extension ("_doc/a.jpg"; not "_doc/", "_doc/pics" or ".x").
  static bool isFile(const std::string& path);

  // "." and ".." resolved, no trailing "/" (but for "/").
  static std::string standardizingPath(const std::string& path);
  // Whether `path` is `root` or lies inside it ("/a/doc2" is not inside "/a/doc").
  static bool isPath(const std::string& path, const std::string& insideRoot);
  // The absolute path with every symbolic link in it resolved, as the system will follow it
  // ("." and ".." taken in order, so "link/.." is the link target's parent); the part that
  // does not exist yet is kept as written. A relative path starts at the current folder.
  // nullopt for an empty path or a loop of links.
  static std::optional<std::string> resolvingSymlinksInPath(const std::string& path);
  // Whether `path` is one of `roots` or lies inside one, once links are resolved in both.
  static bool isPathInRoots(const std::string& path, const std::vector<std::string>& roots);
};
