/*
 * Runs one page player: starts it, applies its rate, routes its item's events to the delegate and
 * keeps the lock-screen information and remote commands in step. Configuring registers the command
 * targets in a main-queue block and shows the first metadata; later calls refresh only duration,
 * position and rate. A remote command changes the player here and then reports an event through
 * the delegate. Delayed blocks and command handlers lock a weak reference first, so they do
 * nothing once the context is gone. Turning the information off leaves the targets registered
 * until the destructor removes them.
 */
#include "plugins/media/audio/ZPPlayerContext.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/MPNowPlayingInfoCenter.h"
#include "platform/media/MPRemoteCommandCenter.h"
#include "plugins/media/audio/ZPAudio.h"
#include "plugins/media/audio/ZPPlayerItemInfo.h"

namespace {
const char* const kObservedKeys[] = {"status", "loadedTimeRanges", "playbackBufferEmpty", "playbackLikelyToKeepUp"};
}

ZPPlayerContext::~ZPPlayerContext() {
  if (player) {
    // The observers are removed while the player still exists, because the item they sit on is
    // reached through it.
    player->pause();
    removePlayerObservers();
    player.reset();
  }
  delegate.reset();
  listeners_.reset();
  jsCallbackId.clear();
  playPath.clear();
  clearPlayingCenterInfo();
  // Its command targets stay registered while it lives, but must not outlive it.
  removeRemoteCommandTargets();
}

std::map<std::string, std::string>& ZPPlayerContext::m_listenerList() {
  if (!listeners_) listeners_.emplace();
  return *listeners_;
}

void ZPPlayerContext::play() {
  VEXO_DCHECK_MAIN_THREAD();
  if (!player) return;
  player->play();
  // The start position is used once. Clearing it lets a later play after a pause go on from where
  // it stopped instead of jumping back.
  if (startTime > 0) {
    player->seekToTime(double(startTime));
    startTime = 0;
  }
  // The block reads playbackRate when it fires, so a rate changed within the 0.1 s is the one
  // applied.
  DispatchQueue::main()->asyncAfter(0.1, [weak = weakAs<ZPPlayerContext>()] {
    auto self = weak.lock();
    // A pause within that time stays a pause.
    if (!self || !self->player || self->player->rate() <= 0) return;
    self->player->setRate(self->playbackRate);
    self->setPlayingCenterInfoWithRate(self->playbackRate);
  });
}

bool ZPPlayerContext::isCacheFinish() const {
  return player && player->currentItem() && buffered >= player->currentTime() - 3;
}

void ZPPlayerContext::setPlaybackRate(double rate) {
  VEXO_DCHECK_MAIN_THREAD();
  if (rate == playbackRate) return;
  playbackRate = rate;
  // While paused the rate is only stored, and the next play() applies it. With 1.5 set during a
  // pause, the player takes 1.5 about 0.1 s after it starts again.
  if (player && player->rate() > 0) {
    player->setRate(rate);
    setPlayingCenterInfoWithRate(rate);
  }
}

// Needs the current item and the delegate to be set beforehand; without either it registers
// nothing. The context serves as the key of each registration, which is what removal relies on.
void ZPPlayerContext::addPlayerObservers() {
  auto item = player ? player->currentItem() : nullptr;
  auto owner = delegate.lock();
  if (!item || !owner) return;
  // The callbacks hold the item and the delegate weakly, so an observation stored on the item does
  // not keep that item alive.
  std::weak_ptr<AVPlayerItem> weakItem = item;
  for (const char* key : kObservedKeys)
    item->addObserver(this, key, [weakOwner = delegate, weakItem](const std::string& keyPath) {
      auto audio = weakOwner.lock();
      auto observed = weakItem.lock();
      if (audio && observed) audio->observeValueForKeyPath(keyPath, observed);
    });
  // Passing the item limits the notification to this item's end; other players' items would
  // otherwise report here as well.
  NSNotificationCenter::defaultCenter().addObserver(
      this, AVPlayerItemDidPlayToEndTimeNotification,
      [weakOwner = delegate](const NSNotification& notification) {
        auto audio = weakOwner.lock();
        auto ended = std::dynamic_pointer_cast<AVPlayerItem>(notification.object);
        if (audio && ended) audio->playbackFinished(ended);
      },
      item);
  observedItem_ = item.get();
}

void ZPPlayerContext::removePlayerObservers() { removePlayerObservers(nullptr); }

void ZPPlayerContext::removePlayerObservers(const void*) {
  // Every observation this context made is for the delegate.
  auto item = player ? player->currentItem() : nullptr;
  // With no current item there is nothing to undo. Since the item is dropped at the end, a second
  // call stops here.
  if (!item) return;
  player->pause();
  item->removeObserver(this);
  NSNotificationCenter::defaultCenter().removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification);
  observedItem_ = nullptr;
  player->replaceCurrentItemWithPlayerItem(nullptr);
}

// ---- now-playing information ----

void ZPPlayerContext::setPlayingCenterInfoWithRate(double) { setPlayingCenterInfoDelay(0, false); }

void ZPPlayerContext::setPlayingCenterInfoWithRate(double, double delay) { setPlayingCenterInfoDelay(delay, false); }

// Reads rate, duration and position from the player itself. With newInfo the metadata is built
// afresh from itemInfo; otherwise what the center shows now is taken over and just the three
// playback values change, so a pause does not fetch the cover again.
void ZPPlayerContext::setPlayingCenterInfoDelay(double delay, bool newInfo) {
  if (!backgroundControl) return;
  if (delay > 0) {
    // The call is repeated with a delay of 0, so both the player state and backgroundControl are
    // read when the timer fires, not when it was set.
    DispatchQueue::main()->asyncAfter(delay, [weak = weakAs<ZPPlayerContext>(), newInfo] {
      if (auto self = weak.lock()) self->setPlayingCenterInfoDelay(0, newInfo);
    });
    return;
  }
  auto item = player ? player->currentItem() : nullptr;
  const double rate = player ? player->rate() : 0;
  const double duration = item ? item->duration() : 0;
  const double elapsed = item ? player->currentTime() : 0;
  // The playback values are captured by value and describe the moment of this call, even when a
  // remote cover delivers the block later.
  if (newInfo && itemInfo) {
    itemInfo->getNowPlayingInfo([weak = weakAs<ZPPlayerContext>(), rate, duration, elapsed](MPNowPlayingInfo info) {
      // A cover that arrives after the player went away shows nothing.
      if (auto self = weak.lock()) self->applyNowPlaying(std::move(info), rate, duration, elapsed);
    });
    return;
  }
  applyNowPlaying(MPNowPlayingInfoCenter::defaultCenter().nowPlayingInfo().value_or(MPNowPlayingInfo{}), rate, duration,
                  elapsed);
}

void ZPPlayerContext::applyNowPlaying(MPNowPlayingInfo info, double rate, double duration, double elapsed) {
  // Checked again because background control may have been switched off while a cover was loading.
  if (!backgroundControl) return;
  info.playbackDuration = duration;
  info.elapsedPlaybackTime = elapsed;
  info.playbackRate = rate;  // as it is: 1.5 stays 1.5, 0.5 is not shown as paused
  MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::move(info));
}

void ZPPlayerContext::configRemoteCommandCenterWithPlayerContext() {
  if (hasRemoteCommandCenter) return;
  // Set before the block is queued, so a second call in the meantime does not queue another
  // set-up.
  hasRemoteCommandCenter = true;
  DispatchQueue::main()->async([weak = weakAs<ZPPlayerContext>()] {
    auto self = weak.lock();
    if (!self || !self->hasRemoteCommandCenter) return;  // cleared before the set-up ran
    auto& center = MPRemoteCommandCenter::sharedCommandCenter();
    using Handler = MPRemoteCommandHandlerStatus (ZPPlayerContext::*)(const MPRemoteCommandEvent&);
    auto add = [&](MPRemoteCommand& command, Handler handler) {
      command.setEnabled(true);
      // Targets outlive a clear, and clearing and configuring again quickly can leave two set-up
      // blocks pending. Removing first keeps one target per command, so one press gives one event.
      command.removeTarget(self.get());
      // The center stores this handler, so it holds the context weakly; a strong reference would
      // keep the destructor from ever removing the target.
      command.addTarget(self.get(), [weak, handler](const MPRemoteCommandEvent& event) {
        auto target = weak.lock();
        return target ? ((*target).*handler)(event) : MPRemoteCommandHandlerStatus::NoSuchContent;
      });
    };
    add(center.playCommand(), &ZPPlayerContext::remoteCommandPlay);
    add(center.pauseCommand(), &ZPPlayerContext::remoteCommandPause);
    add(center.nextTrackCommand(), &ZPPlayerContext::remoteCommandNextTrack);
    add(center.previousTrackCommand(), &ZPPlayerContext::remoteCommandPreviousTrack);
    add(center.togglePlayPauseCommand(), &ZPPlayerContext::remoteCommandTogglePlayPause);
    // The first display asks for new metadata, as the center may be empty or still show another
    // player's title.
    self->setPlayingCenterInfoDelay(0, true);
  });
}

void ZPPlayerContext::clearPlayingCenterInfo() {
  // A context that never took part, or was already cleared, leaves the shared information alone.
  // It may belong to another player.
  if (!hasRemoteCommandCenter) return;
  hasRemoteCommandCenter = false;
  // The command targets stay registered; the destructor removes them.
  MPNowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::nullopt);
}

// Runs without looking at hasRemoteCommandCenter, which may already be false while the targets are
// still registered.
void ZPPlayerContext::removeRemoteCommandTargets() { MPRemoteCommandCenter::sharedCommandCenter().removeTarget(this); }

MPRemoteCommandHandlerStatus ZPPlayerContext::remoteCommandPlay(const MPRemoteCommandEvent&) {
  VEXO_DCHECK_MAIN_THREAD();
  isNeedPlay = true;
  play();
  playing = true;
  // Updates the information at once; the delayed block in play() does so again after the rate is
  // applied.
  setPlayingCenterInfoWithRate(playbackRate);
  if (auto audio = delegate.lock()) audio->sendEventListener("play", "", *this);
  return MPRemoteCommandHandlerStatus::Success;
}

MPRemoteCommandHandlerStatus ZPPlayerContext::remoteCommandPause(const MPRemoteCommandEvent&) {
  VEXO_DCHECK_MAIN_THREAD();
  isNeedPlay = false;
  playing = false;
  if (player) player->pause();
  // Comes after the player is paused, because the rate shown is read from the player.
  setPlayingCenterInfoWithRate(0);
  if (auto audio = delegate.lock()) audio->sendEventListener("pause", "", *this);
  return MPRemoteCommandHandlerStatus::Success;
}

// Only tells the page, which has to choose the next track; the player and its information stay as
// they are.
MPRemoteCommandHandlerStatus ZPPlayerContext::remoteCommandNextTrack(const MPRemoteCommandEvent&) {
  if (auto audio = delegate.lock()) audio->sendEventListener("next", "", *this);
  return MPRemoteCommandHandlerStatus::Success;
}

MPRemoteCommandHandlerStatus ZPPlayerContext::remoteCommandPreviousTrack(const MPRemoteCommandEvent&) {
  if (auto audio = delegate.lock()) audio->sendEventListener("prev", "", *this);
  return MPRemoteCommandHandlerStatus::Success;
}

// Decides by isNeedPlay, which the play and pause commands set, and not by the player's rate.
// After a pause command it is false, so the toggle plays.
MPRemoteCommandHandlerStatus ZPPlayerContext::remoteCommandTogglePlayPause(const MPRemoteCommandEvent& event) {
  return isNeedPlay ? remoteCommandPause(event) : remoteCommandPlay(event);
}
