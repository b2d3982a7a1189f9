#include "platform/media/AVPlayerItem.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/AudioDecoding.h"
#include "platform/media/MediaURLLoader.h"

struct AVPlayerItem::Loaded {
  std::optional<NSError> error;
  DecodedAudio audio;
};

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A movie without sound plays for its container's length.
std::optional<double> silentMovieDuration(const std::string& path) {
  auto asset = AVURLAsset::URLAssetWithURL(path);
  if (asset->loadSynchronously() || asset->tracksWithMediaType(AVMediaTypeVideo).empty()) return std::nullopt;
  return CMTimeGetSeconds(asset->duration());
}

}  // namespace

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithURL(const std::string& url) {
  const bool remote = startsWith(url, "http://") || startsWith(url, "https://");
  if (!remote && !(startsWith(url, "file://") && url.size() > 7)) return nullptr;
  auto item = std::make_shared<AVPlayerItem>(url);
  item->load();
  return item;
}

void AVPlayerItem::load() {
  // One load at a time, in the order the items were made, so their reports keep that order.
  static const auto loads = DispatchQueue::serial("media.player-item-load");
  loads->async([weak = weakAs<AVPlayerItem>(), url = url_] {
    Loaded loaded;
    if (startsWith(url, "file://")) {
      auto audio = AudioDecoding::decodeFile(url.substr(7));
      if (audio) loaded.audio = audio.value();
      else if (auto seconds = silentMovieDuration(url.substr(7))) loaded.audio.duration = *seconds;
      else loaded.error = audio.error();
    } else {
      auto body = MediaURLLoader::load(url);
      if (!body) {
        loaded.error = body.error();
      } else {
        auto audio = AudioDecoding::decodeBytes(body.value());
        if (audio) loaded.audio = audio.value();
        else loaded.error = audio.error();
      }
    }
    DispatchQueue::main()->async([weak, loaded] {
      if (auto self = weak.lock()) self->apply(loaded);
    });
  });
}

void AVPlayerItem::apply(const Loaded& loaded) {
  if (loaded.error) {
    error_ = loaded.error;
    status_ = AVPlayerItemStatus::Failed;
    notify("status");
    return;
  }
  duration_ = loaded.audio.duration;
  status_ = AVPlayerItemStatus::ReadyToPlay;
  notify("status");
  loaded_ = {CMTimeRange{kCMTimeZero, CMTimeMakeWithSeconds(duration_, 1000000)}};
  notify("loadedTimeRanges");
  bufferEmpty_ = false;
  notify("playbackBufferEmpty");
  bufferFull_ = true;
  likelyToKeepUp_ = true;
  notify("playbackLikelyToKeepUp");
}

void AVPlayerItem::addObserver(const void* owner, const std::string& keyPath, Observer block) {
  observers_.push_back({owner, keyPath, std::make_shared<Observer>(std::move(block))});
}

void AVPlayerItem::removeObserver(const void* owner, const std::string& keyPath) {
  std::erase_if(observers_, [&](const Registration& r) { return r.owner == owner && r.keyPath == keyPath; });
}

void AVPlayerItem::removeObserver(const void* owner) {
  std::erase_if(observers_, [&](const Registration& r) { return r.owner == owner; });
}

void AVPlayerItem::notify(const std::string& keyPath) {
  auto self = shared_from_this();  // an observer may drop the last other reference
  std::vector<std::shared_ptr<Observer>> blocks;
  for (const auto& r : observers_)
    if (r.keyPath == keyPath) blocks.push_back(r.block);
  for (const auto& block : blocks) {
    // Skip an observer removed by an earlier one during this change.
    bool still = std::any_of(observers_.begin(), observers_.end(), [&](const Registration& r) { return r.block == block; });
    if (still) (*block)(keyPath);
  }
}
