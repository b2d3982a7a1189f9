/*
 * Serves a page's file requests: finding roots and entries, creating, copying, moving, removing,
 * listing and translating paths. An action takes the callback id and values from the command,
 * checks the path against the permitted roots, acts through NSFileManager and answers with an
 * entry or a numbered error. The four root paths are the shared state; setRoots fills them at
 * start and after an upgrade, and the permission checks depend on them. The two convert actions
 * differ: they return their result directly and only map texts.
 */
#include "plugins/core/file/ZPFile.h"

#include <algorithm>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/file/ZPFileArguments.h"

// Arguments: slot 0 is the callback id, slot 1 the array (or dictionary) of the action's
// values. JSON to native through ZPPluginParamHelper: texts are strings; numbers and
// booleans are one kind (true reads as 1); a missing value is null and fails the first
// check it meets.

namespace {
using P = ZPPluginParamHelper;
using ZPFileArguments::slot;
using ZPFileArguments::textAt;

bool exists(const std::string& path, bool* isDirectory = nullptr) {
  return NSFileManager::defaultManager().fileExistsAtPath(path, isDirectory);
}

// Works on the text alone: "/a/b" gives "/a", while "/a" gives an empty string. A trailing slash
// counts as a separator, so "/a/b/" gives "/a/b" and callers strip it first where that matters.
std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Trailing slashes are dropped first, so "/a/b/" gives "b" instead of nothing. The root "/" gives
// an empty name.
std::string lastComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Joins with exactly one slash: "/a/" and "/b" give "/a/b", and "/" and "b" give "/b". An empty
// side returns the other unchanged. A ".." in the name is kept, so permission has to be checked on
// the joined path.
std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  std::string n = name;
  while (!n.empty() && n.front() == '/') n.erase(n.begin());
  return d == "/" ? "/" + n : d + "/" + n;
}

// A file-manager failure of a copy or a move, as the page's code.
int64_t copyMoveCode(const std::optional<NSError>& error) {
  // Code 9 is the general answer for a copy or move that failed. Unreadable sources, a full disk
  // and missing write permission get codes of their own.
  if (!error) return 9;
  switch (error->code) {
    case NSFileReadUnknownError:
    case NSFileReadTooLargeError: return 4;
    case NSFileWriteOutOfSpaceError: return 10;
    case NSFileWriteNoPermissionError: return 6;
    default: return 9;
  }
}
}  // namespace

ZPFile::~ZPFile() = default;

// The base class goes first, because setRoots asks appContext() for the app's paths.
void ZPFile::initWithWebView(std::shared_ptr<QLRCoreAppFrame> webView, std::shared_ptr<QLRCoreApp> appContext) {
  ZPPlugin::initWithWebView(std::move(webView), std::move(appContext));
  setRoots();
}

// The roots are copies of the app's paths, so they are read again after an upgrade that keeps the
// app open.
void ZPFile::onAppUpgradesNoClose() { setRoots(); }

// Without an app the two private roots become empty strings, and code that uses the roots has to
// treat an empty one as absent.
void ZPFile::setRoots() {
  auto app = appContext();
  privateWWW_ = app ? app->appInfo().wwwPath : std::string();
  privateDocuments_ = app ? app->appInfo().documentPath : std::string();
  publicDocuments_ = JLPathUtil::runtimeDocumentPath();
  publicDownloads_ = JLPathUtil::runtimeDownloadPath();
}

// ---- helpers ---------------------------------------------------------------------------

std::string ZPFile::getErrorMeassge(int64_t code) const {
  // Codes start at 1 and the table at 0: code 4 reads texts[3], "Not allowed to read". A new code
  // needs its text at the matching place and a wider range check below.
  static const char* texts[] = {"File not found",     "Not authorized",          "Cancel",
                                "Not allowed to read", "Coding error",            "No modification allowed",
                                "Invalid state",       "Grammatical errors",      "Invalid edit",
                                "Execution error",     "Type does not match",     "Path exists",
                                "Directory is not empty"};
  const char* text = code >= 1 && code <= 13 ? texts[code - 1] : "Unknown Error";
  return VNLocalizable::devLocalizedStringForKey(text);
}

// Sends the number together with its localised text, so a page can branch on one and show the
// other.
void ZPFile::answerError(const std::string& callbackId, int64_t code) {
  toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, code, getErrorMeassge(code))
                             .toJSONString());
}

// Here the system's own code and description go to the page, without passing through the table
// above.
void ZPFile::answerSDKError(const std::string& callbackId, const NSError& error) {
  toErrorCallback(callbackId, error.code, error.localizedDescription());
}

// The rules resolve links (and ".." after them) as the system will, so a link planted inside
// a root cannot lead a page outside.
bool ZPFile::allowRead(const std::string& path) const {
  // The app's www folder is among the readable roots but not among those in allowWrite, which
  // makes it read-only for pages.
  return JLPathUtil::isPathInRoots(path, {privateWWW_, privateDocuments_, publicDocuments_, publicDownloads_});
}

// The rule every feature that reads a page's file applies.
bool ZPFile::allowReadContents(const std::string& path) const {
  auto app = appContext();
  return app && JLPathUtil::allowsReadPath(path, *app);
}

bool ZPFile::allowWrite(const std::string& path) const {
  // Both the path and each root are resolved, because a root may itself lie behind a link and
  // would then not match a resolved path. A path that cannot be resolved is refused.
  const auto real = JLPathUtil::resolvingSymlinksInPath(path);
  if (!real) return false;
  for (const auto* root : {&privateDocuments_, &publicDocuments_, &publicDownloads_}) {
    if (root->empty()) continue;
    const auto realRoot = JLPathUtil::resolvingSymlinksInPath(*root);
    // The root itself does not count as writable, only what lies below it. This is what stops
    // remove and moveTo from taking a whole root away.
    if (realRoot && JLPathUtil::isPath(*real, *realRoot) && *real != *realRoot) return true;
  }
  return false;
}

// Builds the entry object pages receive. A folder's fullPath ends in a slash and its name does
// not: "/d/pics" gives "/d/pics/" and "pics". remoteURL is empty when the path has no app-relative
// form.
nlohmann::json ZPFile::getDirectoryEntry(const std::string& path, bool isDirectory) const {
  std::optional<std::string> remote;
  if (auto app = appContext()) remote = JLPathUtil::relativePath(path, *app);
  return {{"isFile", !isDirectory},
          {"isDirectory", isDirectory},
          {"fullPath", isDirectory ? path + "/" : path},
          {"remoteURL", remote.value_or("")},
          {"name", lastComponent(path)}};
}

std::string ZPFile::getFSTypeName(int64_t type) {
  switch (type) {
    case 1: return "PRIVATE_WWW";
    case 2: return "PRIVATE_DOCUMENTS";
    case 3: return "PUBLIC_DOCUMENTS";
    case 4: return "PUBLIC_DOWNLOADS";
    default: return "Unkown File System";
  }
}

// An unknown type gives nullopt, while a known type whose root is not set gives an empty string.
// Callers that need a usable root check for both.
std::optional<std::string> ZPFile::getFSTypeRoot(int64_t type) const {
  switch (type) {
    case 1: return privateWWW_;
    case 2: return privateDocuments_;
    case 3: return publicDocuments_;
    case 4: return publicDownloads_;
    default: return std::nullopt;
  }
}

int64_t ZPFile::getFSTypeWithAPath(const std::string& path) const {
  // Inside a root means equal to it or below it after a "/": ".../doc2" is not in ".../doc".
  for (int64_t type = 1; type <= 4; ++type) {
    // Types are tried from 1 to 4, so if one root lay inside another the lower number would win. 0
    // means no root matched.
    auto root = getFSTypeRoot(type);
    if (root && !root->empty() && JLPathUtil::isPath(path, *root)) return type;
  }
  return 0;
}

// Compares only the start of the text, with the prefixes in the order of the type numbers. Nothing
// is looked up on disk.
int64_t ZPFile::getFSTypeWithRPath(const std::string& path) {
  const char* prefixes[] = {g_qlr_string__www, g_qlr_string__doc, g_qlr_string__documents, g_qlr_string__downloads};
  for (int64_t type = 1; type <= 4; ++type)
    if (path.rfind(prefixes[type - 1], 0) == 0) return type;
  return 0;
}

// Guards against putting a folder inside itself by looking for a slash past the end of src. From
// "/d/a" to "/d/a/b" the piece examined is "a/", which has one, so the answer is no. From "/d/a"
// to "/d/ab" it is "a", so the answer is yes.
bool ZPFile::canCopyMoveSrc(const std::string& src, const std::string& toDestination) {
  if (toDestination.find(src) == std::string::npos) return true;
  // An empty src is found in any text, and src.size() - 1 would wrap around for it.
  if (src.empty() || toDestination.size() < src.size()) return true;
  const size_t from = src.size() - 1, length = toDestination.size() - src.size();
  return toDestination.substr(from, length).find('/') == std::string::npos;
}

std::string ZPFile::frameBaseURL() const {
  auto frame = JSFrameContext();
  return frame ? frame->baseURL() : std::string();
}

// ---- roots and entries -----------------------------------------------------------------

void ZPFile::requestFileSystem(const ZPMethod& command) {
  // Without an argument array there is no callback id, so the call ends silently. The other
  // asynchronous actions here do the same.
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& value = slot(command.getArgumentAtIndex(1), 0);
  // A missing or non-numeric type falls back to 1, the www root. A number outside 1 to 4 is not
  // corrected and gets error 8 below.
  const int64_t type = P::isNumber(value) ? P::getIntValue(value, 1) : 1;
  auto root = getFSTypeRoot(type);
  if (!root || root->empty()) return answerError(cb, 8);
  toSucessCallback(cb, nlohmann::json{{"name", getFSTypeName(type)}, {"root", getDirectoryEntry(*root, true)}});
}

void ZPFile::resolveLocalFileSystemURL(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const std::string text = textAt(command.getArgumentAtIndex(1), 0).value_or("");
  if (text.empty()) return answerError(cb, 5);
  auto app = appContext();
  std::optional<std::string> path;
  if (text[0] == '_') {
    if (app) path = JLPathUtil::absolutePath(text, *app);
  } else if (text.rfind("file://", 0) == 0) {
    path = text.substr(7);
  } else {
    // A URL: escapes removed and added again, so half-escaped texts end up escaped once.
    std::string plain = NSStringEncoding::stringByRemovingPercentEncoding(text).value_or(text);
    std::string url = NSStringEncoding::stringByAddingPercentEncoding(plain, ":/?#[]@!$&'()*+,;=");
    auto scheme = url.find("://");
    std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
    if (scheme != std::string::npos) {
      auto slash = rest.find('/');
      rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    if (auto q = rest.find_first_of("?#"); q != std::string::npos) rest.erase(q);
    std::string relative = NSStringEncoding::stringByRemovingPercentEncoding(rest).value_or(rest);
    // An empty path or a lone "/" names no entry.
    if (relative.size() < 2) return answerError(cb, 5);
    path = relative;
  }
  if (!path || path->empty()) return answerError(cb, 5);
  if (!allowRead(*path)) return answerError(cb, 4);
  bool isDirectory = false;
  if (!exists(*path, &isDirectory)) return answerError(cb, 1);
  auto entry = getDirectoryEntry(*path, isDirectory);
  // If no root matches the text of the path, type is 0, fsName is the text for an unknown system
  // and fsRoot is left out.
  const int64_t type = getFSTypeWithAPath(*path);
  entry["type"] = type;
  entry["fsName"] = getFSTypeName(type);
  if (auto root = getFSTypeRoot(type)) entry["fsRoot"] = getDirectoryEntry(*root, true);
  toSucessCallback(cb, entry);
}

void ZPFile::getParent(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const std::string path = textAt(command.getArgumentAtIndex(1), 0).value_or("");
  // Without this, "/r/a/" would yield "/r/a", the folder itself, as its parent.
  std::string bare = path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  // A root has no parent as far as a page is concerned. It is recognised both as written and in
  // its standardised form, so another spelling of a root is caught as well.
  for (const auto* root : {&privateWWW_, &privateDocuments_, &publicDocuments_, &publicDownloads_})
    if (bare == *root || JLPathUtil::standardizingPath(path) == JLPathUtil::standardizingPath(*root))
      return answerError(cb, 4);
  const std::string parent = parentOf(bare);
  // Both must be readable: no climbing out of the roots.
  if (!allowRead(path) || !allowRead(parent)) return answerError(cb, 4);
  bool isDirectory = false;
  if (!exists(parent, &isDirectory)) return answerError(cb, 1);
  toSucessCallback(cb, getDirectoryEntry(parent, isDirectory));
}

void ZPFile::getDirectory(const ZPMethod& command) { getCommon(command, true); }
void ZPFile::getFile(const ZPMethod& command) { getCommon(command, false); }

// Shared by getDirectory and getFile. Without create it looks up an entry of the wanted kind; with
// create it makes a missing one, and exclusive turns an existing one into an error.
void ZPFile::getCommon(const ZPMethod& command, bool isDir) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& values = command.getArgumentAtIndex(1);
  const std::string dir = textAt(values, 0).value_or(""), given = textAt(values, 1).value_or("");
  const auto& options = slot(values, 2);
  const bool create = P::getBoolValueInDict(options, "create", false);
  const bool exclusive = P::getBoolValueInDict(options, "exclusive", false);
  // The second value may be a name or a full path. With dir "/d", "a" becomes "/d/a", while "/d/a"
  // already contains dir and is used as it stands.
  const std::string path = dir.empty() || given.find(dir) == std::string::npos ? joinPath(dir, given) : given;

  // Permission first: the other codes would tell a page whether any path exists.
  if (!allowRead(path)) return answerError(cb, 4);
  bool realIsDir = false;
  const bool found = exists(path, &realIsDir);
  if (found && !create && realIsDir != isDir) return answerError(cb, 11);
  if (!found && !create) return answerError(cb, 1);
  if (found && create && exclusive) return answerError(cb, 12);
  // Ends the cases that change nothing. Past this line the entry is missing and create was asked
  // for.
  if (found || !create) return toSucessCallback(cb, getDirectoryEntry(path, isDir));
  // Write permission is needed only for making something, so an existing entry in the read-only
  // www folder can still be fetched with create set.
  if (!allowWrite(path)) return answerError(cb, 6);

  auto& fm = NSFileManager::defaultManager();
  std::optional<NSError> error;
  bool made = false;
  if (isDir) {
    error = fm.createDirectoryAtPath(path, true);
    made = !error;
  } else {
    const std::string parent = parentOf(path);
    bool parentIsDir = false;
    // A file's missing parent folders are made first. If that fails, the error is set and the file
    // is not attempted.
    if (!exists(parent, &parentIsDir)) error = fm.createDirectoryAtPath(parent, true);
    made = !error && fm.createFileAtPath(path);
  }
  if (!made) {
    // createFileAtPath reports only true or false, so a failure there leaves no error to log.
    if (error) SystemLog::write("error creating directory: " + error->localizedDescription());
    return answerError(cb, 3);
  }
  toSucessCallback(cb, getDirectoryEntry(path, isDir));
}

void ZPFile::copyTo(const ZPMethod& command) { doCopyMove(command, true); }
void ZPFile::moveTo(const ZPMethod& command) { doCopyMove(command, false); }

// Shared by copyTo and moveTo. The checks run from permission through existence to the kinds of
// the two entries, and the file system is changed only after they pass.
void ZPFile::doCopyMove(const ZPMethod& command, bool isCopy) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const auto& values = command.getArgumentAtIndex(1);
  auto src = textAt(values, 0), destDir = textAt(values, 1), newName = textAt(values, 2);
  // All three values must be texts; a missing new name is an error and does not default to the
  // source's name.
  if (!src || !destDir || !newName) return answerError(cb, 1);
  const std::string dest = joinPath(*destDir, *newName);
  if (!allowRead(*src)) return answerError(cb, 4);
  // A copy only needs a writable destination, but a move also takes the source away. A file in www
  // can therefore be copied out and not moved.
  if (!allowWrite(dest) || (!isCopy && !allowWrite(*src))) return answerError(cb, 6);
  if (dest == *src) return answerError(cb, 9);
  bool srcIsDir = false, destDirIsDir = false;
  if (!exists(*src, &srcIsDir) || !exists(*destDir, &destDirIsDir)) return answerError(cb, 1);
  bool destIsDir = false;
  const bool destExists = exists(dest, &destIsDir);
  // A folder cannot take the place of a file, whether copied or moved.
  if (srcIsDir && destExists && !destIsDir) return answerError(cb, 9);

  auto& fm = NSFileManager::defaultManager();
  std::optional<NSError> error;
  if (isCopy) {
    if (!srcIsDir && destExists) return answerError(cb, 9);
    // A copy does not replace anything that exists, and a folder is not copied into itself, where
    // the copy would become part of its own source.
    if (srcIsDir && (destExists || !canCopyMoveSrc(*src, dest))) return answerError(cb, 9);
    error = fm.copyItemAtPath(*src, dest);
  } else if ((!srcIsDir && destExists && destIsDir) || (srcIsDir && !canCopyMoveSrc(*src, dest))) {
    error = fm.moveItemAtPath(*src, dest);  // the file manager refuses these
  } else {
    // A move may replace an entry of its own kind: a file replaces a file, and a folder replaces
    // an empty folder. The mixed cases have been dealt with above.
    if (destExists) {
      if (destIsDir) {
        auto names = fm.contentsOfDirectoryAtPath(dest);
        // A destination whose contents cannot be listed is treated like a full one, so nothing
        // unseen is deleted.
        if (!names.ok() || !names.value().empty()) return answerError(cb, 9);
      }
      // removeItemAtPath returns the error, so a value here means the old entry is still in the
      // way.
      if (fm.removeItemAtPath(dest)) return answerError(cb, 9);
    }
    error = fm.moveItemAtPath(*src, dest);
  }
  if (error) return answerError(cb, copyMoveCode(error));
  // The result has the source's kind, so srcIsDir describes the destination without another look
  // at the disk.
  toSucessCallback(cb, getDirectoryEntry(dest, srcIsDir));
}

void ZPFile::remove(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const std::string path = textAt(command.getArgumentAtIndex(1), 0).value_or("");
  // Covers the roots too, since allowWrite refuses a root itself.
  if (!allowWrite(path)) return answerError(cb, 6);
  bool isDirectory = false;
  if (!exists(path, &isDirectory)) return answerError(cb, 1);
  if (isDirectory) {
    auto names = NSFileManager::defaultManager().contentsOfDirectoryAtPath(path);
    // A folder with contents gets its own code, which tells the page to use removeRecursively if
    // it means it.
    if (names.ok() && !names.value().empty()) return answerError(cb, 13);
  }
  doRemove(path, cb);
}

void ZPFile::removeRecursively(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const std::string path = textAt(command.getArgumentAtIndex(1), 0).value_or("");
  // The roots are compared before the permission check, because allowWrite refuses a root and this
  // action is allowed to empty one.
  const std::string standard = JLPathUtil::standardizingPath(path);
  // Exact comparison: on a case-sensitive file system a differently cased path is another folder.
  for (const auto* root : {&publicDocuments_, &publicDownloads_, &privateDocuments_}) {
    // Unset roots are skipped, so that an empty path cannot match one of them.
    if (root->empty() || standard != JLPathUtil::standardizingPath(*root)) continue;
    doRemove(standard, cb);
    // The root was removed as a whole, so it is made again and ends up as an empty folder.
    NSFileManager::defaultManager().createDirectoryAtPath(standard, true);
    return;
  }
  if (!allowWrite(path)) return answerError(cb, 6);
  doRemove(path, cb);
}

// Removes and answers in one step, so a caller must not answer again. Success carries no message;
// a missing entry gives 1, missing permission 6 and any other failure 3.
void ZPFile::doRemove(const std::string& path, const std::string& callbackId) {
  auto error = NSFileManager::defaultManager().removeItemAtPath(path);
  if (!error) return toCallback(callbackId, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK).toJSONString());
  if (error->code == NSFileNoSuchFileError) return answerError(callbackId, 1);
  if (error->code == NSFileWriteNoPermissionError) return answerError(callbackId, 6);
  answerError(callbackId, 3);
}

void ZPFile::readEntries(const ZPMethod& command) {
  if (!command.arguments.is_array()) return;
  const std::string cb = command.callbackId();
  const std::string dir = textAt(command.getArgumentAtIndex(1), 0).value_or("");
  if (!allowRead(dir)) return answerError(cb, 4);
  auto names = NSFileManager::defaultManager().contentsOfDirectoryAtPath(dir);
  // Listing fails for a missing folder and for a plain file alike, and both are answered as not
  // found.
  if (!names.ok()) return answerError(cb, 1);
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& name : names.value()) {
    const std::string path = joinPath(dir, name);
    // Starts as false, so an entry that disappears between the listing and this look is reported
    // as a file.
    bool isDirectory = false;
    exists(path, &isDirectory);
    entries.push_back(getDirectoryEntry(path, isDirectory));
  }
  // An empty folder answers with an empty array, not with an error.
  toCallback(cb, QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, entries).toJSONString());
}

// Being synchronous, it has no callback id, so its value sits in slot 0 instead of slot 1. A
// missing argument array gives an empty string; a value that is no text, or one without a mapping,
// gives null.
ZPSyncResult ZPFile::convertLocalFileSystemURL(const ZPMethod& command) {
  if (!command.arguments.is_array()) return resultWithString("");
  const auto& value = command.getArgumentAtIndex(0);
  auto app = appContext();
  if (!value.is_string() || !app) return resultWithNull();
  // The frame's base URL goes along so that the text can be taken relative to the page that asked.
  auto mapped = JLPathUtil::h5Path2SysPath(value.get<std::string>(), frameBaseURL(), *app);
  return mapped ? resultWithString(*mapped) : resultWithNull();
}

// The opposite direction, from a system path to the form pages use, with the same rules for null
// and empty. No base URL is needed here.
ZPSyncResult ZPFile::convertAbsoluteFileSystem(const ZPMethod& command) {
  if (!command.arguments.is_array()) return resultWithString("");
  const auto& value = command.getArgumentAtIndex(0);
  auto app = appContext();
  if (!value.is_string() || !app) return resultWithNull();
  auto mapped = JLPathUtil::sysPath2H5path(value.get<std::string>(), *app);
  return mapped ? resultWithString(*mapped) : resultWithNull();
}

void registerZPFile(ClassTable& table) {
  using F = ZPFile;
  // "ZPFile" is the class name a bundle's features.json refers to. Each action name ends in a
  // colon for its single ZPMethod argument, and the same table takes the asynchronous actions and
  // the two that return a ZPSyncResult.
  table.add<ZPFile>("ZPFile", "ZPPlugin")
      .method("requestFileSystem:", &F::requestFileSystem)
      .method("resolveLocalFileSystemURL:", &F::resolveLocalFileSystemURL)
      .method("getParent:", &F::getParent)
      .method("getDirectory:", &F::getDirectory)
      .method("getFile:", &F::getFile)
      .method("copyTo:", &F::copyTo)
      .method("moveTo:", &F::moveTo)
      .method("remove:", &F::remove)
      .method("removeRecursively:", &F::removeRecursively)
      .method("readEntries:", &F::readEntries)
      .method("convertLocalFileSystemURL:", &F::convertLocalFileSystemURL)
      .method("convertAbsoluteFileSystem:", &F::convertAbsoluteFileSystem)
      .method("readAsText:", &F::readAsText)
      .method("readAsDataURL:", &F::readAsDataURL)
      .method("readAsBase64:", &F::readAsBase64)
      .method("write:", &F::write)
      .method("writeAsBinary:", &F::writeAsBinary)
      .method("truncate:", &F::truncate)
      .method("getMetadata:", &F::getMetadata)
      .method("getFileMetadata:", &F::getFileMetadata)
      .method("getFileInfo:", &F::getFileInfo)
      .method("getAudioInfo:", &F::getAudioInfo)
      .method("getVideoInfo:", &F::getVideoInfo)
      .method("getImageInfo:", &F::getImageInfo)
      .method("chooseFile:", &F::chooseFile);
}
