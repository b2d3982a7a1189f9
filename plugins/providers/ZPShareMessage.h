#pragma once
// A share message as a page gives it to the share feature, parsed (msgWithDict) and then
// completed by the provider base (sendPict, sendThumb). A plain value; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The message's keys that the core names (content and href) and the chat's corp id.
inline constexpr const char* kZPShareContentKey = "content";
inline constexpr const char* kZPShareHrefKey = "href";
inline constexpr const char* kZPShareCorpIdKey = "corpid";

struct ZPShareMessage {
  std::optional<std::string> content;
  std::optional<std::string> title;
  std::optional<std::string> href;
  std::optional<std::vector<nlohmann::json>> pictures;  // a non-empty list as the page gave it
  std::optional<std::vector<nlohmann::json>> thumbs;
  std::optional<std::string> media;
  std::string msgType = "none";
  std::optional<nlohmann::json> miniProgram;  // a dictionary
  std::optional<std::string> latitude;
  std::optional<std::string> longitude;
  int64_t scene = 1;      // 1 a chat, 0 the timeline, 2 the favourites
  int64_t interface = 0;  // 1 "slient", 2 "editable"
  // Set by the provider base: the first picture, else the first thumbnail, and the first
  // thumbnail; each only when it is text.
  std::optional<std::string> sendPict;
  std::optional<std::string> sendThumb;

  // None when `dict` is not a dictionary.
  static std::optional<ZPShareMessage> msgWithDict(const nlohmann::json& dict);
};
