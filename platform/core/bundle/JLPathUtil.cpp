/*
 * Maps page paths to sandbox paths and back, decides where pages may read or write, and picks
 * names for output files. Mapping is text work over the table from rootsOf and grants no access;
 * the permission tests ask the file system, resolving links in both path and root before isPath
 * compares them. The longer absolutePath overloads meet in one that maps the path, makes folders
 * where writing is allowed and leaves name clashes to freeName.
 */
#include "platform/core/bundle/JLPathUtil.h"

#include <deque>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/bundle/JLPathContext.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSMIMEType.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/runtime/NSUUID.h"

namespace fs = std::filesystem;

namespace {
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::string stripFileScheme(const std::string& s) {
  if (!startsWith(s, "file://")) return s;
  std::string rest = s.substr(7);
  // Query and fragment are cut before unescaping, so a "%23" in a file name survives as "#".
  if (auto q = rest.find_first_of("?#"); q != std::string::npos) rest.erase(q);
  if (startsWith(rest, "localhost/")) rest.erase(0, 9);  // "file://localhost/a" names "/a"
  // As the platform reads a file URL: escapes removed, or the text itself when that fails.
  return NSStringEncoding::stringByRemovingPercentEncoding(rest).value_or(rest);
}

struct Root {
  std::string prefix;  // the page prefix, with its "/"
  std::string folder;
};

// Both directions of mapping walk this table and stop at the first match, so the order decides
// when one folder lies inside another. Each prefix must end in "/", because mapPrefixed cuts its
// last character to get the bare name.
std::vector<Root> rootsOf(const JLPathContext& app) {
  const auto& info = app.appInfo();
  return {{g_qlr_string__www, info.wwwPath},
          {g_qlr_string__doc, info.documentPath},
          {g_qlr_string__documents, NSSandbox::documents()},
          {g_qlr_string__downloads, JLPathUtil::runtimeDownloadPath()}};
}

// A prefixed page path, or empty when the path has no known prefix.
std::optional<std::string> mapPrefixed(const std::string& path, const JLPathContext& app) {
  for (const auto& root : rootsOf(app)) {
    const std::string bare = root.prefix.substr(0, root.prefix.size() - 1);
    if (path == bare) return JLPathUtil::standardizingPath(root.folder);
    // The rest may hold "..", so the result can lie outside the root: mapping finds the place, and
    // allowsReadPath or allowsWritePath judges it.
    if (startsWith(path, root.prefix)) return JLPathUtil::standardizingPath(root.folder + "/" + path.substr(root.prefix.size()));
  }
  return std::nullopt;
}

// The names between the "/"s of a path.
std::deque<std::string> componentsOf(const std::string& path) {
  std::deque<std::string> parts;
  // Empty names from leading, doubled or trailing "/"s are dropped: "/a//b/" gives a and b. At the
  // end of the text begin becomes size + 1, which ends the loop.
  for (size_t begin = 0; begin <= path.size();) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin) parts.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

bool isFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string stamp() { return std::to_string(Clock::millisecondsSince1970()); }

// `dir/name.ext` or, when taken, `dir/name(1).ext`, `dir/name(2).ext`, ...
std::string freeName(const std::string& dir, const std::string& name) {
  std::error_code ec;
  std::string candidate = dir + "/" + name;
  // Nothing is created here, so two calls with no file made between them give the same name.
  if (!fs::exists(candidate, ec)) return candidate;
  fs::path p(name);
  // Only the last extension stays behind the counter: "a.tar.gz" becomes "a.tar(1).gz".
  std::string stem = p.stem().string(), ext = p.extension().string();
  for (int i = 1;; ++i) {
    candidate = dir + "/" + stem + "(" + std::to_string(i) + ")" + ext;
    if (!fs::exists(candidate, ec)) return candidate;
  }
}
}  // namespace

// Works on the text alone: "/a/link/../b" becomes "/a/b" wherever the link points, unlike in
// resolvingSymlinksInPath. An empty path stays empty, and isPath counts on that to refuse it.
std::string JLPathUtil::standardizingPath(const std::string& path) {
  if (path.empty()) return path;
  std::string normal = fs::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

bool JLPathUtil::isFile(const std::string& path) {
  if (path.empty() || path.back() == '/') return false;
  const std::string name = fs::path(path).filename().string();
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

// Keeps a queue of names still to visit and a prefix already free of links. A link's target goes
// to the front of the queue, so links inside it are resolved too. With "/a/l" linking to "/x/y",
// the path "/a/l/../f" restarts at "/" with x, y, .., f queued and ends as "/x/f".
std::optional<std::string> JLPathUtil::resolvingSymlinksInPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (!startsWith(path, "/")) {
    std::error_code ec;
    const std::string folder = fs::current_path(ec).string();
    // Making sure the folder is absolute means the call below recurses just once.
    if (ec || !startsWith(folder, "/")) return std::nullopt;
    return resolvingSymlinksInPath(folder + "/" + path);
  }
  std::deque<std::string> left = componentsOf(path);
  std::string resolved = "/";  // holds no link
  int links = 0;
  while (!left.empty()) {
    const std::string part = std::move(left.front());
    left.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      // The prefix holds no link, so its parent in the text is also its parent on disk. The parent
      // of "/" is "/", so surplus ".."s stay there.
      resolved = fs::path(resolved).parent_path().string();
      continue;
    }
    const std::string candidate = resolved == "/" ? "/" + part : resolved + "/" + part;
    struct stat st;
    if (::lstat(candidate.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = candidate;  // a plain entry, or one that does not exist yet
      continue;
    }
    // The limit ends loops such as a -> b -> a, which would refill the queue for ever.
    if (++links > 40) return std::nullopt;
    // One byte more than the reported length: a target that fills the buffer may have been cut,
    // for instance when the link changed after lstat, and is refused. Some file systems report 0
    // for a link, hence the fallback size.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    // A relative target goes on from the folder holding the link, as the link's own name was not
    // added to the prefix.
    if (startsWith(target, "/")) resolved = "/";
    const auto inTarget = componentsOf(target);
    left.insert(left.begin(), inTarget.begin(), inTarget.end());
  }
  return resolved;
}

bool JLPathUtil::isPathInRoots(const std::string& path, const std::vector<std::string>& roots) {
  const auto real = resolvingSymlinksInPath(path);
  if (!real) return false;
  for (const auto& root : roots) {
    if (root.empty()) continue;
    // The root is resolved as well, since a root reached through a link would otherwise not match
    // the real path. A root that cannot be resolved is passed over, and the others still count.
    if (auto realRoot = resolvingSymlinksInPath(root); realRoot && isPath(*real, *realRoot)) return true;
  }
  return false;
}

bool JLPathUtil::isPath(const std::string& path, const std::string& insideRoot) {
  const std::string p = standardizingPath(path), root = standardizingPath(insideRoot);
  if (root.empty() || p.empty()) return false;
  if (p == root) return true;
  // The next character must be "/" so that a longer sibling name does not match. The root "/" is
  // excepted because it already ends in the separator.
  return p.size() > root.size() && startsWith(p, root) && (root == "/" || p[root.size()] == '/');
}

std::optional<std::string> JLPathUtil::h5Path2SysPath(const std::string& path, const std::string& basePath,
                                                      const JLPathContext& context) {
  if (path.empty()) return std::nullopt;
  // Prefixes come first, so "_www/x" names the app's folder even when the page has a folder called
  // _www beside it.
  if (auto mapped = mapPrefixed(path, context)) return mapped;
  std::string plain = stripFileScheme(path);
  if (startsWith(plain, "/")) return standardizingPath(plain);
  std::string base = stripFileScheme(basePath);
  if (base.empty()) base = context.appInfo().wwwPath;
  return standardizingPath(base + "/" + plain);
}

std::optional<std::string> JLPathUtil::relativePath(const std::string& sysPath, const JLPathContext& withContext) {
  if (sysPath.empty()) return std::nullopt;
  const std::string path = standardizingPath(stripFileScheme(sysPath));
  for (const auto& root : rootsOf(withContext)) {
    const std::string folder = standardizingPath(root.folder);
    if (path == folder) return root.prefix;
    // The + 1 skips the separator: with the private documents at "/s/doc", "/s/doc/a/b.txt" leaves
    // "a/b.txt" from position 7.
    if (isPath(path, folder)) return root.prefix + path.substr(folder.size() + 1);
  }
  return path;
}

std::optional<std::string> JLPathUtil::sysPath2H5path(const std::string& sysPath, const JLPathContext& withContext) {
  return relativePath(sysPath, withContext);
}

std::optional<std::string> JLPathUtil::absolutePath(const std::string& path, const JLPathContext& withContext) {
  return h5Path2SysPath(path, withContext.appInfo().documentPath, withContext);
}

std::string JLPathUtil::absolutePath(const std::string& path, const std::string& prefix, const std::string& suffix,
                                     const JLPathContext& context) {
  return absolutePath(path, std::string(), prefix, suffix, false, context);
}

std::string JLPathUtil::absolutePath(const std::string& path, const std::string& prefix, const std::string& suffix,
                                     bool allowSameName, const JLPathContext& context) {
  return absolutePath(path, std::string(), prefix, suffix, allowSameName, context);
}

std::string JLPathUtil::absolutePath(const std::string& path, const std::string& suggestedFilename,
                                     const std::string& prefix, const std::string& suffix, bool allowSameName,
                                     const JLPathContext& context) {
  // Read from the path as given, because mapping removes the final "/" from the target.
  const bool namesFolder = path.empty() || path.back() == '/';
  // The two-argument overload gives nullopt just for an empty path, which the first branch
  // handles, so there is a value to dereference.
  std::string target = path.empty() ? context.appInfo().documentPath : *absolutePath(path, context);
  std::error_code ec;
  // Folders are made only where pages may write; the caller's write test refuses the rest.
  const bool writable = allowsWritePath(target, context);
  // The disk decides when the text does not: "_doc/pics" is a file name until a folder of that
  // name exists.
  if (namesFolder || isFolder(target)) {
    if (writable) fs::create_directories(target, ec);
    // A suggested name is used unchanged, and prefix and suffix then play no part.
    std::string name = suggestedFilename.empty() ? prefix + stamp() + (suffix.empty() ? "" : "." + suffix)
                                                 : suggestedFilename;
    return allowSameName ? target + "/" + name : freeName(target, name);
  }
  if (writable) fs::create_directories(fs::path(target).parent_path(), ec);
  if (allowSameName) return target;
  fs::path p(target);
  return freeName(p.parent_path().string(), p.filename().string());
}

// Shares its argument count with the overload above; the fifth argument, a text here and a bool
// there, tells them apart. This one only places the path in the suggested folder and hands the
// rest over.
std::string JLPathUtil::absolutePath(const std::string& path, const std::string& suggestedPath,
                                     const std::string& suggestedFilename, const std::string& prefix,
                                     const std::string& suffix, const JLPathContext& context) {
  const std::string folder = standardizingPath(suggestedPath);
  std::string target;
  if (path.empty()) {
    // The final "/" marks a folder even before it exists, so the file name comes from the
    // suggestion or the stamp.
    target = folder + "/";
  } else if (!startsWith(path, "/") && !startsWith(path, "file://") && !startsWith(path, "_")) {
    // Standardising drops the folder mark, so it is put back: "pics/" in "/d" gives "/d/pics/".
    target = standardizingPath(folder + "/" + path) + (path.back() == '/' ? "/" : "");
  } else {
    // A leading "_" is enough to get here, so a name such as "_x.txt", which has no known prefix,
    // lands in the private documents instead of the suggested folder.
    target = path;
  }
  return absolutePath(target, suggestedFilename, prefix, suffix, false, context);
}

std::optional<std::string> JLPathUtil::getMimeTypeFromPath(const std::string& path) {
  return NSMIMEType::typeForPath(path);
}

bool JLPathUtil::allowsWritePath(const std::string& sysPath, const JLPathContext& withContext) {
  if (sysPath.empty()) return false;
  // The list of allowsReadPath without the www folder, which pages may read but not change.
  return isPathInRoots(stripFileScheme(sysPath),
                       {withContext.appInfo().documentPath, NSSandbox::documents(), runtimeDownloadPath(),
                        runtimeTmpPath()});
}

std::optional<std::string> JLPathUtil::h5Path2ReadablePath(const std::string& path, const std::string& basePath,
                                                           const JLPathContext& context) {
  auto mapped = h5Path2SysPath(path, basePath, context);
  // Tested after mapping, so a path with ".." is judged by where it leads. The answer keeps its
  // links as written; they are resolved for the test alone.
  if (!mapped || !allowsReadPath(*mapped, context)) return std::nullopt;
  return mapped;
}

bool JLPathUtil::allowsReadPath(const std::string& sysPath, const JLPathContext& withContext) {
  if (sysPath.empty()) return false;
  return isPathInRoots(stripFileScheme(sysPath),
                       {withContext.appInfo().wwwPath, withContext.appInfo().documentPath, NSSandbox::documents(),
                        runtimeDownloadPath(), runtimeTmpPath()});
}

std::string JLPathUtil::runtimeDocumentPath() { return NSSandbox::documents(); }
std::string JLPathUtil::runtimeDownloadPath() { return NSSandbox::library() + "/downloads"; }
std::string JLPathUtil::runtimeTmpPath() { return NSSandbox::tmp(); }
// Appears in neither permission list.
std::string JLPathUtil::runtimeDataPath() { return NSSandbox::library() + "/runtime"; }

std::string JLPathUtil::uniqueFileNameWithPrefix(const std::string& prefix, const std::string& ext,
                                                 const std::string& inPath, bool create) {
  std::error_code ec;
  if (create) fs::create_directories(inPath, ec);
  // The stamp counts milliseconds, so names asked for within the same one differ only if the first
  // file already exists.
  return freeName(standardizingPath(inPath), prefix + stamp() + (ext.empty() ? "" : "." + ext));
}

std::string JLPathUtil::getUpOneLevelUrl(const std::string& url) {
  auto end = url.find_first_of("?#");
  std::string base = url.substr(0, end);
  auto slash = base.rfind('/');
  if (slash == std::string::npos) return base;
  return base.substr(0, slash + 1);
}

std::string JLPathUtil::getRetainPath(const std::string& path, int scale) {
  // The plain file serves scale 1 and below, so no "@1x" name is produced.
  if (scale <= 1) return path;
  fs::path p(path);
  std::string name = p.stem().string() + "@" + std::to_string(scale) + "x" + p.extension().string();
  return (p.parent_path() / name).string();
}

std::string JLPathUtil::uniquePathInPath(const std::string& inPath) {
  const std::string dir = standardizingPath(inPath);
  std::string path;
  std::error_code ec;
  // Draws again while the name is taken; the folder itself need not exist.
  do path = dir + "/" + NSUUID().UUIDString();
  while (fs::exists(path, ec));
  return path;
}
