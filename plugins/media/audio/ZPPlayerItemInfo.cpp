/*
 * Picks the text metadata out of a player's options and turns it into now-playing information,
 * with the cover added when it can be loaded. A remote cover is fetched on a global queue and the
 * result handed back on the main queue; otherwise the block runs before the call returns. A cover
 * that fails to load leaves the artwork unset and the texts still arrive.
 */
#include "plugins/media/audio/ZPPlayerItemInfo.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/media/VNImage.h"
#include "platform/core/base/VNURLEncode.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/media/MediaURLLoader.h"
#include "plugins/media/audio/ZPAudio.h"

namespace {
// Keeps just the decoded picture's size; bytes that are no readable image give no artwork.
std::optional<MPMediaItemArtwork> artworkFrom(const std::vector<uint8_t>& bytes) {
  auto image = VNImage::imageWithData(bytes);
  if (!image) return std::nullopt;
  return MPMediaItemArtwork{image->width(), image->height()};
}
}  // namespace

ZPPlayerItemInfo::ZPPlayerItemInfo(const nlohmann::json& info, std::weak_ptr<ZPAudio> owner)
    : delegate(std::move(owner)) {
  parseInfo(info);
}

// A key that is missing or not a string leaves its field as it was. Parsing {"title": "B"} over
// earlier options changes the title and keeps the old cover.
void ZPPlayerItemInfo::parseInfo(const nlohmann::json& info) {
  if (!info.is_object()) return;
  auto copy = [&](const char* key, std::optional<std::string>& into) {
    auto it = info.find(key);
    if (it != info.end() && it->is_string()) into = it->get<std::string>();
  };
  copy("title", title);
  copy("epname", epname);
  copy("singer", singer);
  copy("coverImgUrl", coverImgUrl);
}

void ZPPlayerItemInfo::getNowPlayingInfo(std::function<void(MPNowPlayingInfo)> block) const {
  MPNowPlayingInfo info;
  info.title = title;
  info.albumTitle = epname;
  info.artist = singer;
  if (!coverImgUrl || coverImgUrl->empty()) return block(std::move(info));
  // The prefix matches https addresses too.
  if (coverImgUrl->rfind("http", 0) == 0) {
    // Captures copies and not this, so the object may be destroyed during the download.
    DispatchQueue::global()->async([info, url = vn_URLEncode(*coverImgUrl), block = std::move(block)]() mutable {
      auto bytes = MediaURLLoader::load(url);
      if (bytes) info.artwork = artworkFrom(bytes.value());
      DispatchQueue::main()->async([info = std::move(info), block = std::move(block)] { block(info); });
    });
    return;
  }
  auto owner = delegate.lock();
  auto app = owner ? owner->appContext() : nullptr;
  auto frame = owner ? owner->JSFrameContext() : nullptr;
  // Without an owner or app there is no path, and the checks below stop before either is
  // dereferenced.
  auto path = app ? JLPathUtil::h5Path2SysPath(*coverImgUrl, frame ? frame->baseURL() : std::string(), *app) : std::nullopt;
  std::error_code ec;
  // The error_code form gives false for a missing file instead of throwing.
  if (path && JLPathUtil::allowsReadPath(*path, *app) && std::filesystem::is_regular_file(*path, ec))
    if (auto bytes = readFileBytes(*path)) info.artwork = artworkFrom(*bytes);
  block(std::move(info));
}
