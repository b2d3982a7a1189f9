#include "platform/core/storage/QLRStorage.h"

#include <cctype>

#include "platform/core/storage/QLRStorageFile.h"

namespace {
// File names keep only safe characters of the domain; others become "_XX" in hex.
std::string fileNameFor(const std::string& domain) {
  std::string name = "localStorage_";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : domain) {
    if (std::isalnum(c) || c == '.' || c == '-') {
      name.push_back(static_cast<char>(c));
    } else {
      name.push_back('_');
      name.push_back(hex[c >> 4]);
      name.push_back(hex[c & 15]);
    }
  }
  return name + ".sqlite";
}
}  // namespace

QLRStorage::QLRStorage(std::string domain, std::string rootPath)
    : domain_(std::move(domain)), rootPath_(std::move(rootPath)) {}

QLRStorage::~QLRStorage() = default;

std::string QLRStorage::filePath() const {
  std::lock_guard lock(mutex_);
  return filePathLocked();
}

std::string QLRStorage::filePathLocked() const { return rootPath_ + "/" + fileNameFor(domain_); }

void QLRStorage::setRootPath(const std::string& rootPath) {
  std::lock_guard lock(mutex_);
  if (rootPath == rootPath_) return;
  file_.reset();
  rootPath_ = rootPath;
}

std::shared_ptr<QLRStorageFile> QLRStorage::file() {
  std::lock_guard lock(mutex_);
  if (!file_) file_ = QLRStorageFile::openAtPath(filePathLocked());
  return file_;
}

int64_t QLRStorage::length() {
  auto file = this->file();
  return file ? file->length() : 0;
}

std::optional<std::string> QLRStorage::getItem(const std::string& key, const Callback& callback) {
  auto file = this->file();
  auto value = file ? file->getItem(key) : std::nullopt;
  if (callback) callback(value);
  return value;
}

bool QLRStorage::setItem(const std::string& key, const std::string& value, const Callback& callback) {
  // Imported and page items are both written through: an item set is never only in memory.
  return setItemPersistent(key, value, callback);
}

bool QLRStorage::setItemPersistent(const std::string& key, const std::string& value, const Callback& callback) {
  auto file = this->file();
  const bool ok = file && file->setItem(key, value);
  if (callback) callback(ok ? std::optional<std::string>(value) : std::nullopt);
  return ok;
}

bool QLRStorage::removeItem(const std::string& key, const Callback& callback) {
  auto file = this->file();
  const bool ok = file && file->removeItem(key);
  if (callback) callback(std::nullopt);
  return ok;
}

bool QLRStorage::clear() {
  auto file = this->file();
  return file && file->clear();
}

std::optional<std::vector<std::string>> QLRStorage::getAllKeys() {
  auto file = this->file();
  if (!file) return std::nullopt;
  return file->keys();
}

bool QLRStorage::serialize() {
  std::shared_ptr<QLRStorageFile> file;
  {
    std::lock_guard lock(mutex_);
    file = file_;
  }
  return !file || file->checkpoint();
}
