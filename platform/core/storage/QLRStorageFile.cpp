/*
 * Keeps a table of texts in an SQLite file and a full copy of it in memory. Opening goes through a
 * process-wide table of weak pointers, so a path still open yields the object already there, and a
 * new one is entered only after its rows are loaded. Writes step a cached statement first and
 * change the maps only on success, while reads use the maps alone. Methods named Locked expect
 * mutex_ to be held.
 */
#include "platform/core/storage/QLRStorageFile.h"

#include <filesystem>

#include <sqlite3.h>

#include "platform/foundation/SystemLog.h"

namespace {
// The values index both kSQL and statements_, whose size of 4 in the header must match kCount.
enum Statement { kSet, kRemove, kClear, kAll, kCount };
const char* const kSQL[kCount] = {
    "INSERT INTO items(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    "DELETE FROM items WHERE key = ?1",
    "DELETE FROM items",
    "SELECT key, value FROM items ORDER BY rowid",
};

// Leaves a cached statement ready for its next use on each return path, and drops bindings that
// point into the caller's strings.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

// SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so text must outlive the step;
// the explicit size lets zero bytes through.
void bindText(sqlite3_stmt* s, int index, const std::string& text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* s, int column) {
  // The text is fetched before its byte count, as fetching may convert the value and so change the
  // size.
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

std::mutex openFilesMutex;
std::map<std::string, std::weak_ptr<QLRStorageFile>>& openFiles() {
  static std::map<std::string, std::weak_ptr<QLRStorageFile>> files;
  return files;
}
}  // namespace

std::shared_ptr<QLRStorageFile> QLRStorageFile::openAtPath(const std::string& path) {
  // Held for the whole opening, or two threads could each load the same path and their copies
  // would drift apart.
  std::lock_guard lock(openFilesMutex);
  if (auto open = openFiles()[path].lock()) return open;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    SystemLog::write("storage: cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close(db);
    return nullptr;
  }
  std::shared_ptr<QLRStorageFile> file(new QLRStorageFile(db));
  // Set before the setup, which may itself have to wait for another connection's lock; the 2000
  // are milliseconds.
  sqlite3_busy_timeout(db, 2000);
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS items(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
  // Declared after file, so on failure the mutex is released before the object that holds it is
  // destroyed.
  std::lock_guard fileLock(file->mutex_);
  if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK || !file->loadLocked()) {
    SystemLog::write("storage: cannot read " + path + ": " + sqlite3_errmsg(db));
    return nullptr;
  }
  openFiles()[path] = file;
  return file;
}

QLRStorageFile::~QLRStorageFile() {
  // Statements go first, since sqlite3_close refuses a connection that still has some.
  for (auto* s : statements_)
    if (s) sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool QLRStorageFile::loadLocked() {
  auto* s = statementLocked(kAll);
  if (!s) return false;
  Reset reset{s};
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string key = columnText(s, 0);
    // Order numbers are dense whatever the rowids: rows 1, 3 and 4 get 0, 1 and 2. The key is
    // copied here because the next line moves it.
    keysInOrder_.emplace(nextOrder_, key);
    items_[std::move(key)] = Item{columnText(s, 1), nextOrder_++};
  }
  return rc == SQLITE_DONE;
}

sqlite3_stmt* QLRStorageFile::statementLocked(int which) {
  if (!statements_[which] && sqlite3_prepare_v2(db_, kSQL[which], -1, &statements_[which], nullptr) != SQLITE_OK) {
    SystemLog::write(std::string("storage: ") + sqlite3_errmsg(db_));
    statements_[which] = nullptr;
  }
  return statements_[which];
}

int64_t QLRStorageFile::length() const {
  std::lock_guard lock(mutex_);
  return static_cast<int64_t>(items_.size());
}

std::optional<std::string> QLRStorageFile::getItem(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(key);
  if (it == items_.end()) return std::nullopt;
  return it->second.value;
}

bool QLRStorageFile::setItem(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  auto* s = statementLocked(kSet);
  if (!s) return false;
  Reset reset{s};
  bindText(s, 1, key);
  bindText(s, 2, value);
  if (sqlite3_step(s) != SQLITE_DONE) return false;
  // An existing key keeps its place, as its row does.
  auto [it, added] = items_.try_emplace(key);
  it->second.value = value;
  if (added) {
    it->second.order = nextOrder_++;
    keysInOrder_.emplace(it->second.order, key);
  }
  return true;
}

bool QLRStorageFile::removeItem(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto* s = statementLocked(kRemove);
  if (!s) return false;
  Reset reset{s};
  bindText(s, 1, key);
  if (sqlite3_step(s) != SQLITE_DONE) return false;
  if (auto it = items_.find(key); it != items_.end()) {
    keysInOrder_.erase(it->second.order);
    items_.erase(it);
  }
  return true;
}

bool QLRStorageFile::clear() {
  std::lock_guard lock(mutex_);
  auto* s = statementLocked(kClear);
  if (!s) return false;
  Reset reset{s};
  if (sqlite3_step(s) != SQLITE_DONE) return false;
  items_.clear();
  // nextOrder_ runs on, as the numbers only need to grow.
  keysInOrder_.clear();
  return true;
}

std::vector<std::string> QLRStorageFile::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(keysInOrder_.size());
  for (const auto& [order, key] : keysInOrder_) keys.push_back(key);
  return keys;
}

bool QLRStorageFile::checkpoint() {
  std::lock_guard lock(mutex_);
  // Passive mode waits for no reader or writer; commits it could not move stay in the log, where
  // SQLite still reads them.
  return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
}
