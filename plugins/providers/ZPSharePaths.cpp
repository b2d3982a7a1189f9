/*
 * Sorts the paths that share messages name into remote addresses, file URLs and page paths, and
 * maps page paths to system files through JLPathUtil. One function yields an address to hand on,
 * the other the bytes of the file. Both treat an empty mapping as none.
 */
#include "plugins/providers/ZPSharePaths.h"

#include <strings.h>

#include <cstring>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/foundation/FileUtil.h"

namespace {
bool hasPrefix(const std::string& text, const char* prefix) { return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0; }

std::optional<std::string> sysPath(const std::string& path, const std::shared_ptr<QLRCoreAppFrame>& frame,
                                   const QLRCoreApp& app) {
  // Without a frame the path is mapped against an empty base URL.
  auto mapped = JLPathUtil::h5Path2SysPath(path, frame ? frame->baseURL() : std::string(), app);
  if (!mapped || mapped->empty()) return std::nullopt;
  return mapped;
}
}  // namespace

bool isRemoteSharePath(const std::string& path) { return hasPrefix(path, "http://") || hasPrefix(path, "https://"); }

std::optional<std::string> shareURLWithPath(const std::string& path, const std::shared_ptr<QLRCoreAppFrame>& frame,
                                            const QLRCoreApp& app) {
  // These return before any mapping or read check, so a result here does not mean that the file
  // exists or may be read.
  if (isRemoteSharePath(path) || hasPrefix(path, "file://")) return path;
  auto mapped = sysPath(path, frame, app);
  if (!mapped) return std::nullopt;
  return "file://" + *mapped;
}

std::optional<std::vector<uint8_t>> readSharedFile(const std::string& path, const std::shared_ptr<QLRCoreAppFrame>& frame,
                                                   const QLRCoreApp& app) {
  if (isRemoteSharePath(path)) return std::nullopt;
  auto mapped = sysPath(path, frame, app);
  // The check is made on the mapped path, since that is the one opened below.
  if (!mapped || !JLPathUtil::allowsReadPath(*mapped, app)) return std::nullopt;
  return readFileBytes(*mapped);
}
