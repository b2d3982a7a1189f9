#include "platform/device/SimulatedPhotoLibrary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int64_t kSmartAlbum = 2;
constexpr int64_t kVideosSubtype = 202;

bool libraryOrder(const PhotoLibraryRecord& a, const PhotoLibraryRecord& b) {
  return a.creationDate != b.creationDate ? a.creationDate < b.creationDate : a.order < b.order;
}
}  // namespace

SimulatedPhotoLibrary& SimulatedPhotoLibrary::current() {
  static SimulatedPhotoLibrary library;
  return library;
}

SimulatedPhotoLibrary::SimulatedPhotoLibrary() { makeSmartAlbums(); }

SimulatedPhotoLibrary::~SimulatedPhotoLibrary() {
  std::error_code ec;
  if (ownFolder_) fs::remove_all(fs::path(folder_).parent_path(), ec);
}

std::string SimulatedPhotoLibrary::folder() {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) {
    std::error_code ec;
    folder_ = (fs::temp_directory_path(ec) / ("vexo-device-" + std::to_string(getpid())) / "PhotoLibrary").string();
    ownFolder_ = true;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  return folder_;
}

void SimulatedPhotoLibrary::setFolder(std::string folder) {
  std::lock_guard lock(mutex_);
  std::error_code ec;
  if (ownFolder_ && folder != folder_) fs::remove_all(fs::path(folder_).parent_path(), ec);
  folder_ = std::move(folder);
  ownFolder_ = false;
}

std::string SimulatedPhotoLibrary::newIdentifier() {
  char text[64];
  std::snprintf(text, sizeof text, "%08llX-0000-4000-8000-%012llX/L0/001", static_cast<unsigned long long>(nextNumber_),
                static_cast<unsigned long long>(nextNumber_));
  ++nextNumber_;
  return text;
}

void SimulatedPhotoLibrary::makeSmartAlbums() {
  static const std::pair<int64_t, const char*> kSmart[] = {{kPhotoLibraryUserLibrarySubtype, "Recents"},
                                                           {kVideosSubtype, "Videos"}};
  for (const auto& [subtype, title] : kSmart) {
    PhotoLibraryAlbum album;
    album.localIdentifier = newIdentifier();
    album.title = title;
    album.type = kSmartAlbum;
    album.subtype = subtype;
    albums_.push_back(std::move(album));
  }
}

std::string SimulatedPhotoLibrary::reserveIdentifier() {
  std::lock_guard lock(mutex_);
  return newIdentifier();
}

std::vector<PhotoLibraryRecord> SimulatedPhotoLibrary::records() const {
  std::lock_guard lock(mutex_);
  auto out = records_;
  std::stable_sort(out.begin(), out.end(), libraryOrder);
  return out;
}

std::optional<PhotoLibraryRecord> SimulatedPhotoLibrary::record(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& r : records_)
    if (r.localIdentifier == id) return r;
  return std::nullopt;
}

std::string SimulatedPhotoLibrary::add(PhotoLibraryRecord record, const std::vector<std::string>& albums) {
  std::string id;
  {
    std::lock_guard lock(mutex_);
    if (record.localIdentifier.empty()) record.localIdentifier = newIdentifier();
    record.order = nextNumber_++;
    id = record.localIdentifier;
    records_.push_back(std::move(record));
  }
  for (const auto& title : albums) addToAlbum(albumNamed(title), id);
  PhotoLibraryChange change;
  change.inserted = {id};
  change.albumsChanged = !albums.empty();
  tell(change);
  return id;
}

std::vector<std::string> SimulatedPhotoLibrary::addAll(std::vector<PhotoLibraryRecord> records) {
  PhotoLibraryChange change;
  {
    std::lock_guard lock(mutex_);
    for (auto& record : records) {
      if (record.localIdentifier.empty()) record.localIdentifier = newIdentifier();
      record.order = nextNumber_++;
      change.inserted.push_back(record.localIdentifier);
      records_.push_back(std::move(record));
    }
  }
  if (!change.inserted.empty()) tell(change);
  return change.inserted;
}

bool SimulatedPhotoLibrary::remove(const std::string& id) {
  {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.localIdentifier == id; });
    if (found == records_.end()) return false;
    records_.erase(found);
    for (auto& album : albums_) std::erase(album.assets, id);
    limited_.erase(id);
  }
  PhotoLibraryChange change;
  change.removed = {id};
  tell(change);
  return true;
}

bool SimulatedPhotoLibrary::setEditedFile(const std::string& id, const std::string& file) {
  {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.localIdentifier == id; });
    if (found == records_.end()) return false;
    found->editedFile = file;
  }
  PhotoLibraryChange change;
  change.changed = {id};
  tell(change);
  return true;
}

bool SimulatedPhotoLibrary::setDownloaded(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto found = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.localIdentifier == id; });
  if (found == records_.end()) return false;
  found->cloudOnly = false;
  return true;
}

bool SimulatedPhotoLibrary::downloadsFail() const {
  std::lock_guard lock(mutex_);
  return downloadsFail_;
}

void SimulatedPhotoLibrary::setDownloadsFail(bool fail) {
  std::lock_guard lock(mutex_);
  downloadsFail_ = fail;
}

std::vector<PhotoLibraryAlbum> SimulatedPhotoLibrary::albums() const {
  std::lock_guard lock(mutex_);
  return albums_;
}

std::optional<PhotoLibraryAlbum> SimulatedPhotoLibrary::album(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& a : albums_)
    if (a.localIdentifier == id) return a;
  return std::nullopt;
}

std::string SimulatedPhotoLibrary::addAlbum(PhotoLibraryAlbum album) {
  std::string id;
  {
    std::lock_guard lock(mutex_);
    if (album.localIdentifier.empty()) album.localIdentifier = newIdentifier();
    id = album.localIdentifier;
    albums_.push_back(std::move(album));
  }
  PhotoLibraryChange change;
  change.albumsChanged = true;
  tell(change);
  return id;
}

bool SimulatedPhotoLibrary::addToAlbum(const std::string& albumId, const std::string& assetId) {
  std::lock_guard lock(mutex_);
  auto found = std::find_if(albums_.begin(), albums_.end(), [&](const auto& a) { return a.localIdentifier == albumId; });
  if (found == albums_.end() || found->isFolder) return false;
  if (std::find(found->assets.begin(), found->assets.end(), assetId) == found->assets.end())
    found->assets.push_back(assetId);
  return true;
}

std::string SimulatedPhotoLibrary::albumNamed(const std::string& title) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& a : albums_)
      if (a.title == title && a.type == 1 && !a.isFolder) return a.localIdentifier;
  }
  PhotoLibraryAlbum album;
  album.title = title;
  return addAlbum(std::move(album));
}

PhotoLibraryPermission SimulatedPhotoLibrary::permission() const {
  std::lock_guard lock(mutex_);
  return permission_;
}

void SimulatedPhotoLibrary::setPermission(PhotoLibraryPermission permission) {
  {
    std::lock_guard lock(mutex_);
    if (permission_ == permission) return;
    permission_ = permission;
  }
  PhotoLibraryChange change;
  change.permissionChanged = true;
  tell(change);
}

PhotoLibraryPermission SimulatedPhotoLibrary::promptAnswer() const {
  std::lock_guard lock(mutex_);
  return promptAnswer_;
}

void SimulatedPhotoLibrary::setPromptAnswer(PhotoLibraryPermission answer) {
  std::lock_guard lock(mutex_);
  promptAnswer_ = answer;
}

int SimulatedPhotoLibrary::promptsShown() const {
  std::lock_guard lock(mutex_);
  return promptsShown_;
}

PhotoLibraryPermission SimulatedPhotoLibrary::askUser() {
  PhotoLibraryPermission answer;
  {
    std::lock_guard lock(mutex_);
    ++promptsShown_;
    answer = promptAnswer_;
  }
  setPermission(answer);
  return answer;
}

std::set<std::string> SimulatedPhotoLibrary::limitedSelection() const {
  std::lock_guard lock(mutex_);
  return limited_;
}

void SimulatedPhotoLibrary::setLimitedSelection(std::set<std::string> identifiers) {
  {
    std::lock_guard lock(mutex_);
    limited_ = std::move(identifiers);
  }
  PhotoLibraryChange change;
  change.limitedSelectionChanged = true;
  tell(change);
}

void SimulatedPhotoLibrary::setLimitedPickerAnswer(std::optional<std::set<std::string>> answer) {
  std::lock_guard lock(mutex_);
  limitedAnswer_ = std::move(answer);
}

std::optional<std::set<std::string>> SimulatedPhotoLibrary::takeLimitedPickerAnswer() {
  std::lock_guard lock(mutex_);
  return std::exchange(limitedAnswer_, std::nullopt);
}

int SimulatedPhotoLibrary::limitedPickersShown() const {
  std::lock_guard lock(mutex_);
  return limitedPickersShown_;
}

void SimulatedPhotoLibrary::noteLimitedPickerShown() {
  std::lock_guard lock(mutex_);
  ++limitedPickersShown_;
}

int SimulatedPhotoLibrary::listen(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_[nextToken_] = std::move(listener);
  return nextToken_++;
}

void SimulatedPhotoLibrary::stopListening(int token) {
  std::lock_guard lock(mutex_);
  listeners_.erase(token);
}

void SimulatedPhotoLibrary::tell(const PhotoLibraryChange& change) {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [token, listener] : listeners_) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) listener(change);
}

void SimulatedPhotoLibrary::reset() {
  std::lock_guard lock(mutex_);
  records_.clear();
  albums_.clear();
  makeSmartAlbums();
  permission_ = PhotoLibraryPermission::NotDetermined;
  promptAnswer_ = PhotoLibraryPermission::Authorized;
  promptsShown_ = 0;
  limited_.clear();
  limitedAnswer_.reset();
  limitedPickersShown_ = 0;
  downloadsFail_ = false;
}
