#include "editor/photo/stickers/HXDownloadManager.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/NSURL.h"

namespace {
constexpr size_t kMaximumFileNameBytes = 255;

std::string sha256Hex(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string hex;
  char pair[3];
  for (unsigned char byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}
}  // namespace

std::shared_ptr<HXDownloadManager> HXDownloadManager::shareHXDownloadManager() {
  static const auto manager = [] {
    cacheFolder();
    return std::make_shared<HXDownloadManager>();
  }();
  return manager;
}

std::string HXDownloadManager::cacheFolder() {
  const std::string folder = NSSandbox::caches() + "/HXDownloadManager";
  auto& files = NSFileManager::defaultManager();
  bool isFolder = false;
  if (!files.fileExistsAtPath(folder, &isFolder) || !isFolder) files.createDirectoryAtPath(folder, true);
  return folder;
}

std::string HXDownloadManager::sandboxNameWithURL(const NSURL& url) {
  const std::string& text = url.absoluteString;
  std::string name = NSStringEncoding::base64EncodedString(std::vector<uint8_t>(text.begin(), text.end()));
  std::replace(name.begin(), name.end(), '+', '-');
  std::replace(name.begin(), name.end(), '/', '_');
  return name.size() <= kMaximumFileNameBytes ? name : sha256Hex(text);
}

std::string HXDownloadManager::sandboxPathWithURL(const NSURL& url) {
  return cacheFolder() + "/" + sandboxNameWithURL(url);
}

std::optional<std::vector<uint8_t>> HXDownloadManager::dataFromSandboxWithURL(const NSURL& url) const {
  const std::string path = sandboxPathWithURL(url);
  auto data = readFileBytes(path);
  if (data && !data->empty()) return data;
  auto& files = NSFileManager::defaultManager();
  if (files.fileExistsAtPath(path)) files.removeItemAtPath(path);
  return std::nullopt;
}

void HXDownloadManager::hx_clearCached() {
  const std::string folder = cacheFolder();
  auto& files = NSFileManager::defaultManager();
  auto names = files.contentsOfDirectoryAtPath(folder);
  if (!names) return;
  for (const auto& name : names.value())
    if (files.removeItemAtPath(folder + "/" + name)) SystemLog::write("removeItemAtPath Failed!");
}
