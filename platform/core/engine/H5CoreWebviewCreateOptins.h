#pragma once
// Creation options of a new window (a page of the app). A plain record; any thread.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct H5CoreWebviewCreateOptins {
  std::optional<std::string> baseUrl;
  std::string UUID;
  std::optional<std::string> name;
  nlohmann::json styels = nlohmann::json::object();  // the window's styles (spelled so)
  std::optional<std::string> openedWebviewId;        // the window that opened it
  bool immediatelyLoad = true;
};
