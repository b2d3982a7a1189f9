/*
 * Answers with the opened URLs, or with an error text when the value is not true.
 */
#include "platform/device/URLOpenerHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/device/URLOpener.h"

HostLineAnswer URLOpenerHostControl::serve(const nlohmann::json& line) {
  // The key must be present, as a const lookup requires it.
  if (line["openedURLs"] != true) return {"\"openedURLs\" takes true", std::nullopt};
  nlohmann::ordered_json out;
  out["openedURLs"] = URLOpener::shared().openedURLs();
  return {std::nullopt, std::move(out)};
}
