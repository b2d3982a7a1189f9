/*
 * Turns a file URL into a path, reads that file and passes the bytes to the overridable
 * loadFromContents, all before openWithCompletionHandler returns. open_ is set before the
 * completion runs, so a callback can already query isOpen().
 */
#include "platform/ui/UIDocument.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSMIMEType.h"
#include "platform/foundation/NSStringEncoding.h"

std::string UIDocument::filePath() const {
  if (fileURL_.rfind("file://", 0) != 0) return {};
  std::string rest = fileURL_.substr(7);
  if (auto q = rest.find_first_of("?#"); q != std::string::npos) rest.erase(q);
  return NSStringEncoding::stringByRemovingPercentEncoding(rest).value_or(std::string());
}

void UIDocument::openWithCompletionHandler(const std::function<void(bool)>& completion) {
  const std::string path = filePath();
  bool isDirectory = false;
  const bool isFile = NSFileManager::defaultManager().fileExistsAtPath(path, &isDirectory) && !isDirectory;
  auto contents = isFile ? readFileBytes(path) : std::nullopt;
  NSError error;
  // A missing file, a directory or a failed read short-circuits here, so loadFromContents runs
  // only with real contents.
  open_ = contents && loadFromContents(*contents, NSMIMEType::typeForPath(path).value_or(""), &error);
  if (completion) completion(open_);
}

void UIDocument::closeWithCompletionHandler(const std::function<void(bool)>& completion) {
  open_ = false;
  if (completion) completion(true);
}

bool UIDocument::loadFromContents(const std::vector<uint8_t>&, const std::string&, NSError*) { return true; }
