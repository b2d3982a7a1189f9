#pragma once
// The phone's maps app: what the app handed to it (map items with launch options), in order,
// for tests and the host to read. Any thread.
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

class MapsApp {
 public:
  static MapsApp& shared();
  // One hand-off: {"items": [...], "options": {...}}.
  void open(nlohmann::json handoff);
  std::vector<nlohmann::json> handoffs() const;
  void reset();

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> handoffs_;  // guarded by mutex_
};
