#pragma once
// One key-value store of texts, kept in an SQLite file in its root folder. Any thread may
// call; a write has committed when the call returns, so items survive a restart. Keys keep
// the order in which they were first set. The callbacks, when given, get the call's answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class QLRStorage {
 public:
  using Callback = std::function<void(const std::optional<std::string>&)>;

  explicit QLRStorage(std::string domain, std::string rootPath);
  ~QLRStorage();
  QLRStorage(const QLRStorage&) = delete;
  QLRStorage& operator=(const QLRStorage&) = delete;

  const std::string& domain() const { return domain_; }
  // Moves the store to the file in `rootPath` (made when missing).
  void setRootPath(const std::string& rootPath);
  std::string filePath() const;

  int64_t length();
  std::optional<std::string> getItem(const std::string& key, const Callback& callback = nullptr);
  bool setItem(const std::string& key, const std::string& value, const Callback& callback = nullptr);
  bool setItemPersistent(const std::string& key, const std::string& value, const Callback& callback = nullptr);
  bool removeItem(const std::string& key, const Callback& callback = nullptr);
  bool clear();
  // Every key in order, or empty when the store cannot be read.
  std::optional<std::vector<std::string>> getAllKeys();
  // Writes the store's pending state to its file.
  bool serialize();

 private:
  std::string filePathLocked() const;
  bool openLocked();
  void closeLocked();
  sqlite3_stmt* statementLocked(int which);

  const std::string domain_;
  mutable std::mutex mutex_;
  std::string rootPath_;          // guarded by mutex_
  sqlite3* db_ = nullptr;         // guarded by mutex_
  sqlite3_stmt* statements_[7] = {};  // guarded by mutex_
};
