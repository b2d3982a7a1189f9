/*
 * Loads a media source off the main thread and turns it into a length and a ready or failed
 * status. The factories build the item and call `load()`, whose worker fills a `Loaded` record and
 * posts it to the main queue, where `apply()` stores it and tells the observers. From then on the
 * player drives the item through `setTimebase()`, and video outputs use that anchor to turn clock
 * times into item times.
 */
#include "platform/media/AVPlayerItem.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVError.h"
#include "platform/media/AVMediaFormat.h"
#include "platform/media/AVPlayerItemVideoOutput.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/AudioDecoding.h"
#include "platform/media/MediaURLLoader.h"

// Carries the outcome from the load queue to the main queue. When `error` is set, `audio` is
// ignored.
struct AVPlayerItem::Loaded {
  std::optional<NSError> error;
  DecodedAudio audio;  // a sound's samples; an asset's length in `audio.duration`
};

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A video file without sound plays its pictures for its duration.
std::optional<double> silentVideoSeconds(const std::string& path) {
  auto asset = AVURLAsset::URLAssetWithURL(path);
  if (asset->loadSynchronously() || asset->tracksWithMediaType(AVMediaTypeVideo).empty()) return std::nullopt;
  return CMTimeGetSeconds(asset->duration());
}

}  // namespace

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithURL(const std::string& url) {
  const bool remote = startsWith(url, "http://") || startsWith(url, "https://");
  if (!remote && !(startsWith(url, "file://") && url.size() > 7)) return nullptr;
  auto item = std::make_shared<AVPlayerItem>(url);
  // Called after construction, not from the constructor, because `load()` takes a weak reference
  // to the item, which needs an owning `shared_ptr`.
  item->load();
  return item;
}

AVPlayerItem::AVPlayerItem(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {}

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithAsset(std::shared_ptr<AVAsset> asset) {
  if (!asset) return nullptr;
  auto item = std::make_shared<AVPlayerItem>(std::move(asset));
  item->load();
  return item;
}

void AVPlayerItem::load() {
  // One load at a time, in the order the items were made, so their reports keep that order.
  static const auto loads = DispatchQueue::serial("media.player-item-load");
  // The worker gets its own copies of the URL and the asset pointer and holds the item only
  // weakly. An item dropped meanwhile is not kept alive, and its result is discarded.
  loads->async([weak = weakAs<AVPlayerItem>(), url = url_, asset = asset_] {
    Loaded loaded;
    if (asset) {
      loaded.error = asset->loadSynchronously();
      if (!loaded.error && !asset->isPlayable())
        loaded.error = NSError::make(AVFoundationErrorDomain, AVErrorUnknown, "the asset cannot be played");
      if (!loaded.error) loaded.audio.duration = CMTimeGetSeconds(asset->duration());
    } else if (startsWith(url, "file://")) {
      auto audio = AudioDecoding::decodeFile(url.substr(7));
      // Sound decoding is tried first, then the file is opened as a video without sound. If both
      // fail, the sound decoder's error is the one reported.
      if (audio) loaded.audio = audio.value();
      else if (auto seconds = silentVideoSeconds(url.substr(7))) loaded.audio.duration = *seconds;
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
  // The length is stored before "status" is announced, because the player's status observer reads
  // it to clamp its position and schedule the end. During that call the loaded ranges are still
  // empty and the buffer flags still have their starting values.
  duration_ = loaded.audio.duration;
  status_ = AVPlayerItemStatus::ReadyToPlay;
  notify("status");
  loaded_ = {CMTimeRange{kCMTimeZero, CMTimeMakeWithSeconds(duration_, 1000000)}};
  notify("loadedTimeRanges");
  bufferEmpty_ = false;
  notify("playbackBufferEmpty");
  // Has no notification of its own; it is set before the last one so that observers of it see both
  // flags.
  bufferFull_ = true;
  likelyToKeepUp_ = true;
  notify("playbackLikelyToKeepUp");
}

void AVPlayerItem::setAudioMix(const std::shared_ptr<const AVMutableAudioMix>& mix) {
  // Replacing the pointer leaves the old mix object intact for whoever still holds it. Null
  // removes the mix, and the player then counts every track at full mix volume.
  audioMix_ = mix ? std::make_shared<const AVMutableAudioMix>(*mix) : nullptr;
  notify("audioMix");
}

void AVPlayerItem::addOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output) {
  // Adding an output twice would otherwise attach it again and throw away its decoding state.
  if (!output || std::find(outputs_.begin(), outputs_.end(), output) != outputs_.end()) return;
  outputs_.push_back(output);
  output->attach(weakAs<AVPlayerItem>());
}

void AVPlayerItem::removeOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output) {
  // `std::erase` returns how many entries it removed, so an output that was not in the list is not
  // detached.
  if (std::erase(outputs_, output)) output->attach({});
}

double AVPlayerItem::timeAtHostTime(double hostTime) const {
  // With position 4, anchor 100 and rate 2, host time 101.5 gives 7. When paused the rate is 0 and
  // the answer is the position itself. Before the item is ready the length is 0, so the clamp
  // gives 0.
  const double at = timebase_.position + (hostTime - timebase_.anchor) * timebase_.rate;
  return std::clamp(at, 0.0, std::max(0.0, duration_));
}

void AVPlayerItem::setTimebase(const Timebase& timebase) {
  timebase_ = timebase;
  auto self = shared_from_this();  // an output's delegate may drop the item
  // Loops over a copy of the list, so adding or removing an output meanwhile cannot invalidate the
  // iteration.
  for (auto outputs = outputs_; const auto& output : outputs) output->timebaseChanged();
}

void AVPlayerItem::addObserver(const void* owner, const std::string& keyPath, Observer block) {
  observers_.add(owner, keyPath, std::move(block));
}

void AVPlayerItem::removeObserver(const void* owner, const std::string& keyPath) { observers_.remove(owner, keyPath); }

void AVPlayerItem::removeObserver(const void* owner) { observers_.remove(owner); }

void AVPlayerItem::notify(const std::string& keyPath) {
  auto self = shared_from_this();  // an observer may drop the last other reference
  observers_.notify(keyPath);
}
