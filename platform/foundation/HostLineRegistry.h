#pragma once
// The host lines the layers serve (docs/host-protocol.md). Each layer's registration function
// adds the keys of its lines (the device's by platform/device, touches by platform/ui, window
// lines by the core, ...); the host hands a line to the handler of the first added key the
// line holds, and serves the rest itself. Filled once at start-up, before the host reads;
// main thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/HostLineAnswer.h"

class HostLineRegistry {
 public:
  using Handler = std::function<HostLineAnswer(const nlohmann::json& line)>;

  // The one the app fills and the host reads.
  static HostLineRegistry& shared();

  // Lines holding `key` go to `handler`. A key added again keeps its place and gets the new
  // handler.
  void add(const std::string& key, Handler handler);
  // The handler of the first added key the line (an object) holds; null when none.
  const Handler* handlerFor(const nlohmann::json& line) const;

 private:
  std::vector<Handler> handlers_;                        // in adding order
  std::unordered_map<std::string, size_t> indexOfKey_;  // key -> its handler's place
};
