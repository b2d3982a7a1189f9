/*
 * Plays a video from a composition it builds itself, with the own sound under a fixed track ID so
 * that it can be muted apart from added music. Setting an asset builds the composition and queues
 * its preparation on the main queue; that makes a player item, watches its status and hands the
 * player to the delegate for display. Once the item is ready, a periodic observer reports the time
 * to the delegate or its slider. Changing the extra tracks edits the same composition and prepares
 * it again with a new item, while the player itself is kept.
 */
#include "editor/video/HXVideoPlayer.h"

#include <cmath>

#include "editor/video/AVAssetHXAssetDegress.h"
#include "editor/video/HXLoopedAudioTrack.h"
#include "editor/video/HXVideoPlayerDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVMutableAudioMix.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVURLAsset.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"

namespace {
constexpr int32_t kNanoseconds = 1000000000;

// An entry is built anew for each change of mute. Its volume of 0 or 1 holds from time zero, so it
// covers the whole track.
std::shared_ptr<AVMutableAudioMixInputParameters> originalSoundEntry(const std::string& algorithm, bool muted) {
  auto entry = AVMutableAudioMixInputParameters::audioMixInputParameters(HXVideoPlayerOriginalSoundTrackID);
  entry->setAudioTimePitchAlgorithm(algorithm);
  entry->setVolume(muted ? 0.0f : 1.0f, kCMTimeZero);
  return entry;
}
}  // namespace

HXVideoPlayer::HXVideoPlayer() : pitchAlgorithm_(AVAudioTimePitchAlgorithmTimeDomain) {}

HXVideoPlayer::~HXVideoPlayer() {
  // The time observer goes first, while the player it is registered with still exists; the other
  // registrations are keyed by this object and must not outlive it.
  removePlayerTimeObserver();
  NSNotificationCenter::defaultCenter().removeObserver(this);
  if (playerItem_) playerItem_->removeObserver(this);
  if (player_) {
    player_->removeObserver(this);
    player_->pause();
  }
}

void HXVideoPlayer::setURL(const std::string& url) {
  VEXO_DCHECK_MAIN_THREAD();
  if (url == url_) return;
  url_ = url;
  auto asset = AVURLAsset::URLAssetWithURL(url);
  asset->loadSynchronously();  // a file that cannot be read fails as the composition loads
  setAsset(asset);
}

// Gives the composition that is played, not the asset that was passed in.
std::shared_ptr<AVAsset> HXVideoPlayer::asset() const { return composition_; }

void HXVideoPlayer::setAsset(const std::shared_ptr<AVAsset>& asset) {
  VEXO_DCHECK_MAIN_THREAD();
  muteOriginalSound_ = false;
  // The mix must be cleared before the composition is built, because building sets it again only
  // for an asset with sound. A silent video would otherwise keep the previous video's mix.
  audioMix_.reset();
  audioUrls_.clear();
  rate_ = 1.0f;
  setComposition(createAVMutableComposition(asset));
}

std::shared_ptr<AVMutableComposition> HXVideoPlayer::createAVMutableComposition(const std::shared_ptr<AVAsset>& asset) {
  auto composition = AVMutableComposition::composition();
  if (!asset) return composition;
  const CMTimeRange whole{kCMTimeZero, asset->duration()};
  // Copies the first track of a type over the whole duration and tells whether there was one;
  // further tracks of that type are not taken.
  auto lay = [&](const std::string& type, int64_t trackID) {
    const auto tracks = asset->tracksWithMediaType(type);
    if (tracks.empty()) return false;
    auto track = composition->addMutableTrackWithMediaType(type, trackID);
    // The orientation belongs to the track and is not carried by the inserted samples; without it
    // a video recorded upright would show on its side.
    track->setPreferredTransform(tracks.front().preferredTransform);
    track->insertTimeRange(whole, tracks.front(), kCMTimeZero);
    return true;
  };
  lay(AVMediaTypeVideo, HXVideoPlayerVideoTrackID);
  // A mix exists only when there is own sound, and the methods below read a null mix in that
  // sense.
  if (lay(AVMediaTypeAudio, HXVideoPlayerOriginalSoundTrackID)) {
    audioMix_ = AVMutableAudioMix::audioMix();
    audioMix_->inputParameters = {originalSoundEntry(pitchAlgorithm_, false)};
  }
  return composition;
}

void HXVideoPlayer::setComposition(const std::shared_ptr<AVMutableComposition>& composition) {
  composition_ = composition;
  size_ = composition ? videoNaturalSize(*composition) : CGSize{};
  // Each call takes a new number, and a queued block runs only if its number is still the latest.
  // With two calls in one turn, numbered 1 and 2, the first block finds 2 and does nothing, so one
  // item is built for the final composition.
  const uint64_t preparing = ++preparing_;
  // The keys load off the main thread; preparing happens back on it. The load keeps the
  // player alive until it has run.
  DispatchQueue::main()->async([self = selfAs<HXVideoPlayer>(), composition, preparing] {
    if (self->preparing_ == preparing) self->prepareToPlayAsset(composition);
  });
}

void HXVideoPlayer::prepareToPlayAsset(const std::shared_ptr<AVMutableComposition>& composition) {
  if (!composition || !composition->isPlayable()) {
    NSError error = NSError::make(HXVideoPlayerErrorDomain, 0, "Item cannot be played");
    error.userInfo["NSLocalizedFailureReason"] = "The assets tracks were loaded, but could not be made playable.";
    return failed(error);
  }
  if (playerItem_) {
    // The old item is let go before the member is replaced, or its late status or end would be
    // taken for the new item's.
    playerItem_->removeObserver(this, "status");
    NSNotificationCenter::defaultCenter().removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification);
  }
  playerItem_ = AVPlayerItem::playerItemWithAsset(composition);
  // Mix and pitch algorithm are in place before the item reaches the player, so no sound plays
  // without them.
  playerItem_->setAudioMix(audioMix_);
  playerItem_->setAudioTimePitchAlgorithm(pitchAlgorithm_);
  observeItem();
  seekToZeroBeforePlay_ = false;
  if (!player_) {
    player_ = AVPlayer::playerWithPlayerItem(playerItem_);
    // The player stores this callback and is itself owned by this object; a strong pointer inside
    // it would keep both alive for good.
    std::weak_ptr<HXVideoPlayer> weak = selfAs<HXVideoPlayer>();
    auto currentItemChanged = [weak](const std::string&) {
      auto self = weak.lock();
      if (!self || !self->player_->currentItem()) return;
      if (auto delegate = self->delegate()) delegate->HXVideoPlayerLayerDisplay(*self, self->player_);
    };
    player_->addObserver(this, "currentItem", currentItemChanged);
    player_->addObserver(this, "rate", [](const std::string&) {});
    // The item was already current when the observer was added, so the delegate has to be told by
    // hand this first time. Later items reach it through the observer when they are replaced.
    currentItemChanged("currentItem");  // the initial value
  } else if (player_->currentItem() != playerItem_) {
    player_->replaceCurrentItemWithPlayerItem(playerItem_);
  }
}

void HXVideoPlayer::observeItem() {
  std::weak_ptr<HXVideoPlayer> weak = selfAs<HXVideoPlayer>();
  playerItem_->addObserver(this, "status", [weak](const std::string&) {
    if (auto self = weak.lock()) self->itemStatusChanged();
  });
  // The registration names the item, so the end of some other player's item does not arrive here.
  NSNotificationCenter::defaultCenter().addObserver(
      this, AVPlayerItemDidPlayToEndTimeNotification,
      [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->reachedEnd();
      },
      playerItem_);
  itemStatusChanged();  // the initial value
}

void HXVideoPlayer::itemStatusChanged() {
  switch (playerItem_->status()) {
    case AVPlayerItemStatus::ReadyToPlay:
      // The time observer is in place before the delegate hears of readiness, as the delegate may
      // start playback from that call.
      initScrubberTimer();
      // A duration that is not finite is reported as 0.
      totalDuration_ = std::isfinite(playerItem_->duration()) ? playerItem_->duration() : 0;
      if (auto delegate = this->delegate()) delegate->HXVideoPlayerReadyToPlay(*this, totalDuration_);
      break;
    case AVPlayerItemStatus::Failed:
      failed(playerItem_->error().value_or(NSError::make(HXVideoPlayerErrorDomain, 0, "Item cannot be played")));
      break;
    // A newly built item normally starts here, which drops the previous item's time observer and
    // puts the scrubber back to zero.
    case AVPlayerItemStatus::Unknown:
      removePlayerTimeObserver();
      syncScrubber();
      break;
  }
}

void HXVideoPlayer::reachedEnd() {
  // Set before the delegate is called, so that a delegate that answers with play() starts from the
  // beginning.
  seekToZeroBeforePlay_ = true;
  if (auto delegate = this->delegate()) delegate->HXVideoPlayerPlayDidReachEnd(*this);
}

void HXVideoPlayer::failed(const NSError& error) {
  removePlayerTimeObserver();
  syncScrubber();
  if (auto delegate = this->delegate()) delegate->HXVideoPlayerFailedToPrepare(*this, error);
}

// Replaces the whole list: added audio tracks are taken out by their ID, the own sound stays, and
// each URL is laid in again. An empty list with nothing to remove leaves the current item playing
// undisturbed.
void HXVideoPlayer::setAudioUrls(const std::vector<std::string>& urls) {
  VEXO_DCHECK_MAIN_THREAD();
  audioUrls_ = urls;
  if (!composition_) return;
  bool removed = false;
  for (const auto& track : composition_->mutableTracks())
    if (track->mediaType() == AVMediaTypeAudio && track->trackID() != HXVideoPlayerOriginalSoundTrackID) {
      composition_->removeTrack(track);
      removed = true;
    }
  std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> entries;
  if (audioMix_)
    for (const auto& entry : audioMix_->inputParameters)
      if (entry->trackID() == HXVideoPlayerOriginalSoundTrackID) entries.push_back(entry);
  // Measured after the old extra tracks are gone, so the new ones are looped to the length of what
  // remains and not to an earlier track.
  const CMTime length = composition_->duration();
  for (const auto& url : urls) {
    auto track = HXInsertLoopedAudio(*composition_, url, length);
    // A URL that yields no track is passed over, and the others still play.
    if (!track) continue;
    auto entry = AVMutableAudioMixInputParameters::audioMixInputParameters(track->trackID());
    entry->setAudioTimePitchAlgorithm(pitchAlgorithm_);
    entries.push_back(entry);
  }
  if (!entries.empty() && !urls.empty()) {
    // Without the own sound there is no mix: the added tracks play at their own volume.
    if (audioMix_) audioMix_->inputParameters = std::move(entries);
    // The same composition is prepared again because its tracks have changed. If the block from
    // setAsset is still waiting, the new number cancels it and one preparation serves both.
    setComposition(composition_);
  } else if (urls.empty() && removed) {
    setComposition(composition_);
  }
}

void HXVideoPlayer::setMuteOriginalSound(bool mute) {
  VEXO_DCHECK_MAIN_THREAD();
  if (mute == muteOriginalSound_) return;
  // The flag is kept even for a video without sound, where there is no entry to change.
  muteOriginalSound_ = mute;
  if (!audioMix_) return;
  auto entries = audioMix_->inputParameters;
  std::erase_if(entries, [](const auto& entry) { return entry->trackID() == HXVideoPlayerOriginalSoundTrackID; });
  entries.insert(entries.begin(), originalSoundEntry(pitchAlgorithm_, mute));
  audioMix_->inputParameters = std::move(entries);
  // The current item is given the changed mix directly, so muting takes effect without a new item
  // or a seek.
  if (playerItem_) playerItem_->setAudioMix(audioMix_);
}

void HXVideoPlayer::setRate(float rate) {
  VEXO_DCHECK_MAIN_THREAD();
  // Rates from 0.5 to 2 are accepted. A rate outside is ignored and not clamped: asking for 3
  // while at 1.5 leaves 1.5.
  if (rate < 0.5f || rate > 2.0f || rate == rate_) return;
  rate_ = rate;
  if (player_) player_->setRate(rate_);
}

void HXVideoPlayer::play() {
  VEXO_DCHECK_MAIN_THREAD();
  if (!player_) return;
  // The seek waits until play, so the last frame stays on screen after the end has been reached.
  if (seekToZeroBeforePlay_) {
    seekToZeroBeforePlay_ = false;
    player_->seekToTime(0);
  }
  player_->play();
  // Must follow play(), which sets the rate to 1 and would undo the chosen one.
  player_->setRate(rate_);
}

void HXVideoPlayer::pause() {
  if (player_) player_->pause();
}

void HXVideoPlayer::mute(bool muted) {
  if (player_) player_->setMuted(muted);
}

void HXVideoPlayer::resetDisplay() {
  seekToZeroBeforePlay_ = false;
  if (player_) player_->seekToTime(0);
}

void HXVideoPlayer::seekToTime(double seconds) {
  if (player_) player_->seekToTime(seconds);
}

// Scrubbing counts as playing, because beginScrubbing has set the player's own rate to 0 by then.
bool HXVideoPlayer::isPlaying() const { return isScrubbing() || (player_ && player_->rate() != 0); }

// The delegate may offer a view for the progress; anything but a slider gives null, and the
// callers then report to the delegate in seconds.
std::shared_ptr<UISlider> HXVideoPlayer::delegateSlider() {
  auto delegate = this->delegate();
  auto view = delegate ? delegate->HXVideoPlayerSyncScrub(*this) : std::nullopt;
  return view ? std::dynamic_pointer_cast<UISlider>(*view) : nullptr;
}

void HXVideoPlayer::removePlayerTimeObserver() {
  if (timeObserver_ && player_) player_->removeTimeObserver(timeObserver_);
  timeObserver_.reset();
  scrubberInterval_ = 0;
}

void HXVideoPlayer::initScrubberTimer() {
  // Removing the old observer first keeps it to one at a time, however often this is called.
  removePlayerTimeObserver();
  if (!player_ || !playerItem_ || playerItem_->status() != AVPlayerItemStatus::ReadyToPlay) return;
  const double duration = playerItem_->duration();
  double interval = 0.1;
  if (std::isfinite(duration)) {
    double width = UIScreen::mainScreen().bounds().size.width;
    if (auto slider = delegateSlider()) {
      width = slider->frame().size.width;
    } else if (auto delegate = this->delegate()) {
      if (auto answered = delegate->HXVideoPlayerSyncScrubProgressWidth(*this)) width = *answered;
    }
    // A progress display without width would make a useless interval.
    if (!(width > 0)) width = UIScreen::mainScreen().bounds().size.width;
    // One tick for each half point of progress: 10 seconds across 390 points give 0.5 * 10 / 390,
    // about 0.013 s. A longer video or a narrower display ticks less often.
    interval = 0.5 * duration / width;
  }
  scrubberInterval_ = interval;
  std::weak_ptr<HXVideoPlayer> weak = selfAs<HXVideoPlayer>();
  timeObserver_ = player_->addPeriodicTimeObserverForInterval(CMTimeMakeWithSeconds(interval, kNanoseconds),
                                                              [weak](CMTime) {
                                                                if (auto self = weak.lock()) self->syncScrubber();
                                                              });
}

void HXVideoPlayer::syncScrubber() {
  auto slider = delegateSlider();
  auto delegate = this->delegate();
  const bool playerReady = player_ && player_->status() == AVPlayerStatus::ReadyToPlay;
  if (!playerItem_ || playerItem_->status() != AVPlayerItemStatus::ReadyToPlay) {
    if (slider) slider->setValue(0);
    else if (delegate && playerReady) delegate->HXVideoPlayerSyncScrub(*this, 0.0);
    return;
  }
  const double total = playerItem_->duration();
  if (!std::isfinite(total)) return;
  duration_ = player_->currentTime();
  if (slider) {
    const float lo = slider->minimumValue(), hi = slider->maximumValue();
    // Maps the time onto the slider's own range: 3 of 12 seconds on a slider from 0 to 1 gives
    // 0.25.
    slider->setValue(static_cast<float>(duration_ * (hi - lo) / total + lo));
  } else if (delegate && playerReady) {
    delegate->HXVideoPlayerSyncScrub(*this, duration_);
  }
}

void HXVideoPlayer::beginScrubbing() {
  if (!player_) return;
  // The rate is read before it is set to 0, since endScrubbing needs it to resume. The time
  // observer goes too, or its ticks would move the slider under the finger.
  restoreAfterScrubbingRate_ = static_cast<float>(player_->rate());
  player_->setRate(0);
  removePlayerTimeObserver();
}

void HXVideoPlayer::scrub(const UISlider& slider) {
  // One seek runs at a time, and slider changes that arrive meanwhile are dropped instead of
  // queued.
  if (isSeeking_ || !player_ || !playerItem_ || playerItem_->status() != AVPlayerItemStatus::ReadyToPlay) return;
  const double total = playerItem_->duration();
  const float lo = slider.minimumValue(), hi = slider.maximumValue();
  // A slider whose ends coincide would divide by zero below.
  if (!std::isfinite(total) || hi == lo) return;
  isSeeking_ = true;
  std::weak_ptr<HXVideoPlayer> weak = selfAs<HXVideoPlayer>();
  player_->seekToTime(total * (slider.value() - lo) / (hi - lo), [weak](bool) {
    // The flag is cleared in a later turn of the main queue, so the next seek cannot start from
    // within this callback.
    DispatchQueue::main()->async([weak] {
      if (auto self = weak.lock()) self->isSeeking_ = false;
    });
  });
}

void HXVideoPlayer::endScrubbing() {
  if (!timeObserver_) {
    // Without a ready item the method stops here, and the remembered rate is kept for a later
    // call.
    if (!playerItem_ || playerItem_->status() != AVPlayerItemStatus::ReadyToPlay) return;
    initScrubberTimer();
  }
  // A rate of 0 means the video was paused when scrubbing began, so it stays paused.
  if (restoreAfterScrubbingRate_ != 0 && player_) {
    player_->setRate(restoreAfterScrubbingRate_);
    restoreAfterScrubbingRate_ = 0;
  }
}
