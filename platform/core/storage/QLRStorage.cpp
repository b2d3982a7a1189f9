/*
 * Keeps the text items of one domain in an SQLite table, with one database file per domain under
 * the root directory. Each item operation takes mutex_ and gets its prepared statement from
 * statementLocked, which opens the database and prepares the SQL on first use; then it binds,
 * steps and resets. Failures to open or prepare are logged and come back as false, 0 or no value.
 * Callbacks run after the lock is released. A new root path only closes the database; the next
 * operation opens the one there.
 */
#include "platform/core/storage/QLRStorage.h"

#include <cctype>
#include <filesystem>

#include <sqlite3.h>

#include "platform/foundation/SystemLog.h"

namespace {
// These values index both kSQL and statements_, so the order here and in kSQL must stay the same,
// with kCount last.
enum Statement { kLength, kGet, kSet, kRemove, kClear, kKeys, kCount };
// The upsert keeps the row and its rowid, so overwriting a key does not move it in the rowid order
// of kKeys.
const char* const kSQL[kCount] = {
    "SELECT COUNT(*) FROM items",
    "SELECT value FROM items WHERE key = ?1",
    "INSERT INTO items(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    "DELETE FROM items WHERE key = ?1",
    "DELETE FROM items",
    "SELECT key FROM items ORDER BY rowid",
};

// File names keep only safe characters of the domain; others become "_XX" in hex.
std::string fileNameFor(const std::string& domain) {
  // "_" is escaped as well, so two domains cannot end up with one name: "a_b:1" gives
  // "localStorage_a_5Fb_3A1.sqlite".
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

// Makes a cached statement ready for its next use on every way out of a method. Declared after the
// lock guard, it runs while the mutex is still held.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    if (s) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  }
};

// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
void bindText(sqlite3_stmt* s, int index, const std::string& text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its byte count, as the count belongs to the converted text. NULL
// becomes an empty string.
std::string columnText(sqlite3_stmt* s, int column) {
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}
}  // namespace

QLRStorage::QLRStorage(std::string domain, std::string rootPath)
    : domain_(std::move(domain)), rootPath_(std::move(rootPath)) {}

QLRStorage::~QLRStorage() {
  std::lock_guard lock(mutex_);
  closeLocked();
}

std::string QLRStorage::filePath() const {
  std::lock_guard lock(mutex_);
  return filePathLocked();
}

std::string QLRStorage::filePathLocked() const { return rootPath_ + "/" + fileNameFor(domain_); }

void QLRStorage::setRootPath(const std::string& rootPath) {
  std::lock_guard lock(mutex_);
  if (rootPath == rootPath_) return;
  closeLocked();
  rootPath_ = rootPath;
}

// Statements go first, because sqlite3_close refuses to close a connection that still has some.
// Also used after a failed open, when either may be null.
void QLRStorage::closeLocked() {
  for (auto*& s : statements_) {
    if (s) sqlite3_finalize(s);
    s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool QLRStorage::openLocked() {
  if (db_) return true;
  std::error_code ec;
  // An error here is not reported; if the directory is missing, the open below fails and logs it.
  std::filesystem::create_directories(rootPath_, ec);
  const std::string path = filePathLocked();
  // SQLite's own locking can be off because mutex_ guards each use of the connection. A failed
  // open may still leave a handle, which closeLocked releases.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    SystemLog::write("storage: cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    closeLocked();
    return false;
  }
  // Waits up to two seconds for another connection's lock before a step fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS items(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    SystemLog::write("storage: cannot prepare " + path + ": " + sqlite3_errmsg(db_));
    closeLocked();
    return false;
  }
  return true;
}

sqlite3_stmt* QLRStorage::statementLocked(int which) {
  if (!openLocked()) return nullptr;
  // A statement that fails to prepare stays null, so the next call tries again.
  if (!statements_[which] && sqlite3_prepare_v2(db_, kSQL[which], -1, &statements_[which], nullptr) != SQLITE_OK) {
    SystemLog::write(std::string("storage: ") + sqlite3_errmsg(db_));
    statements_[which] = nullptr;
  }
  return statements_[which];
}

int64_t QLRStorage::length() {
  std::lock_guard lock(mutex_);
  auto* s = statementLocked(kLength);
  if (!s) return 0;
  Reset reset{s};
  return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
}

std::optional<std::string> QLRStorage::getItem(const std::string& key, const Callback& callback) {
  std::optional<std::string> value;
  {
    std::lock_guard lock(mutex_);
    if (auto* s = statementLocked(kGet)) {
      Reset reset{s};
      bindText(s, 1, key);
      // A missing key leaves no value, which differs from a stored empty string.
      if (sqlite3_step(s) == SQLITE_ROW) value = columnText(s, 0);
    }
  }
  if (callback) callback(value);
  return value;
}

bool QLRStorage::setItem(const std::string& key, const std::string& value, const Callback& callback) {
  // Imported and page items are both written through: an item set is never only in memory.
  return setItemPersistent(key, value, callback);
}

bool QLRStorage::setItemPersistent(const std::string& key, const std::string& value, const Callback& callback) {
  bool ok = false;
  {
    std::lock_guard lock(mutex_);
    if (auto* s = statementLocked(kSet)) {
      Reset reset{s};
      bindText(s, 1, key);
      bindText(s, 2, value);
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
  }
  if (callback) callback(ok ? std::optional<std::string>(value) : std::nullopt);
  return ok;
}

bool QLRStorage::removeItem(const std::string& key, const Callback& callback) {
  bool ok = false;
  {
    std::lock_guard lock(mutex_);
    if (auto* s = statementLocked(kRemove)) {
      Reset reset{s};
      bindText(s, 1, key);
      // Removing a key that is not there also ends in SQLITE_DONE and counts as success.
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
  }
  if (callback) callback(std::nullopt);
  return ok;
}

bool QLRStorage::clear() {
  std::lock_guard lock(mutex_);
  auto* s = statementLocked(kClear);
  if (!s) return false;
  Reset reset{s};
  return sqlite3_step(s) == SQLITE_DONE;
}

std::optional<std::vector<std::string>> QLRStorage::getAllKeys() {
  std::lock_guard lock(mutex_);
  auto* s = statementLocked(kKeys);
  if (!s) return std::nullopt;
  Reset reset{s};
  std::vector<std::string> keys;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) keys.push_back(columnText(s, 0));
  // The loop also ends on an error; a partial list is dropped rather than returned as complete.
  if (rc != SQLITE_DONE) return std::nullopt;
  return keys;
}

bool QLRStorage::serialize() {
  std::lock_guard lock(mutex_);
  if (!db_) return true;
  // A passive checkpoint does not wait for readers or writers; what it cannot move yet stays in
  // the log.
  return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
}
