#pragma once
// A player's now-playing metadata (title, episode name, singer, cover image) taken from its
// options, and the now-playing information built from it. Main thread; a remote cover is
// downloaded on a global queue. Owned by its player context.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/media/MPNowPlayingInfoCenter.h"

class ZPAudio;

class ZPPlayerItemInfo {
 public:
  ZPPlayerItemInfo() = default;
  // Copies "title", "epname", "singer" and "coverImgUrl" when they are texts.
  ZPPlayerItemInfo(const nlohmann::json& info, std::weak_ptr<ZPAudio> delegate);
  void parseInfo(const nlohmann::json& info);

  // The metadata part of the now-playing information. The block gets it at once without a
  // cover or with a page-path cover; on the main queue after the download with a remote one.
  void getNowPlayingInfo(std::function<void(MPNowPlayingInfo)> block) const;

  std::optional<std::string> title, epname, singer, coverImgUrl;
  std::weak_ptr<ZPAudio> delegate;
};
