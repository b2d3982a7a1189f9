#pragma once
// One store file (SQLite) open in this process, with all its items held in memory in key
// order: reads never touch the file, and every write has committed to the file before it
// returns (memory changes only once it has). Stores open on the same path share one.
// Any thread may call; everything is guarded by mutex_.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class QLRStorageFile {
 public:
  // The file at `path` (made when missing) with its items read; the one already open in
  // this process when there is one. Null when it cannot be opened or read.
  static std::shared_ptr<QLRStorageFile> openAtPath(const std::string& path);
  ~QLRStorageFile();
  QLRStorageFile(const QLRStorageFile&) = delete;
  QLRStorageFile& operator=(const QLRStorageFile&) = delete;

  int64_t length() const;
  std::optional<std::string> getItem(const std::string& key) const;
  bool setItem(const std::string& key, const std::string& value);
  // Removing a missing key is no failure.
  bool removeItem(const std::string& key);
  bool clear();
  // Every key in the order in which it was first set.
  std::vector<std::string> keys() const;
  // Moves the write-ahead log's content into the file.
  bool checkpoint();

 private:
  explicit QLRStorageFile(sqlite3* db) : db_(db) {}
  bool loadLocked();
  sqlite3_stmt* statementLocked(int which);

  struct Item {
    std::string value;
    uint64_t order = 0;
  };

  mutable std::mutex mutex_;
  sqlite3* const db_;                                 // set in the constructor
  sqlite3_stmt* statements_[4] = {};                 // guarded by mutex_
  std::unordered_map<std::string, Item> items_;      // guarded by mutex_
  std::map<uint64_t, std::string> keysInOrder_;      // guarded by mutex_
  uint64_t nextOrder_ = 0;                           // guarded by mutex_
};
