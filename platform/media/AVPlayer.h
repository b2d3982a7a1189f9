#pragma once
// The media player: plays its current item at its rate on the hand-driven clock, so its
// current time moves as the clock advances (and stops at the item's end, where it posts
// AVPlayerItemDidPlayToEndTimeNotification with the item and pauses). Time stands still
// until the item is ready. What it plays goes to a sound output that records spans of
// item time with the rate, the mute flag and the tracks' mixed volumes (`playedAudio`).
// Key-value observers hear "currentItem" and "rate"; periodic observers run on the main
// queue while time moves. Main thread only. Owned by whoever made it (std::shared_ptr).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/media/AVPlayerItem.h"
#include "platform/media/AudioOutputSpan.h"
#include "platform/media/KeyValueObservers.h"

class NSTimer;

enum class AVPlayerStatus : int64_t { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class AVPlayer : public NSObject {
 public:
  using Observer = KeyValueObservers::Observer;
  using TimeObserver = std::function<void(CMTime time)>;

  static std::shared_ptr<AVPlayer> player() { return std::make_shared<AVPlayer>(); }
  static std::shared_ptr<AVPlayer> playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
  ~AVPlayer() override;

  std::shared_ptr<AVPlayerItem> currentItem() const { return item_; }
  // Null clears it; the new item starts at 0.
  void replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
  // The status of the current item (Unknown without one).
  AVPlayerStatus status() const;

  double rate() const { return rate_; }
  void setRate(double rate);
  void play() { setRate(1); }
  void pause() { setRate(0); }
  float volume() const { return volume_; }
  void setVolume(float volume);
  bool isMuted() const { return muted_; }
  void setMuted(bool muted);
  bool automaticallyWaitsToMinimizeStalling() const { return waitsToMinimizeStalling_; }
  void setAutomaticallyWaitsToMinimizeStalling(bool waits) { waitsToMinimizeStalling_ = waits; }

  // Seconds into the current item.
  double currentTime() const;
  // Moves to `seconds` (clamped to the item); the completion runs later on the main queue
  // with whether the seek finished (false when a later seek replaced it).
  void seekToTime(double seconds, std::function<void(bool finished)> completion = {});

  // Observers of "currentItem" and "rate", run after the change.
  void addObserver(const void* owner, const std::string& keyPath, Observer block);
  void removeObserver(const void* owner, const std::string& keyPath);
  void removeObserver(const void* owner);
  // The block gets the current time every `interval` of clock time while time moves; the
  // answer is the token to remove it with.
  std::shared_ptr<void> addPeriodicTimeObserverForInterval(const CMTime& interval, TimeObserver block);
  void removeTimeObserver(const std::shared_ptr<void>& token);

  // Every span sent to the sound output so far, the one playing now included.
  std::vector<AudioOutputSpan> playedAudio() const;

 private:
  bool advancing() const;
  void reanchor();
  void scheduleEnd();
  void reachedEnd(uint64_t generation);
  // The item's time and the sound output follow the player's state.
  void publish();
  // The span playing now, ended at `to`.
  AudioOutputSpan closed(double to) const;
  void notify(const std::string& keyPath);

  // main thread only
  std::shared_ptr<AVPlayerItem> item_;
  double rate_ = 0;
  float volume_ = 1;
  bool muted_ = false;
  bool waitsToMinimizeStalling_ = true;
  double position_ = 0;  // seconds into the item at anchor_
  double anchor_ = 0;    // clock time of position_
  uint64_t generation_ = 0;  // ends scheduled for an earlier timeline are dropped
  uint64_t seeks_ = 0;       // a later seek replaces an earlier one
  KeyValueObservers observers_;
  std::vector<std::shared_ptr<NSTimer>> timeObservers_;
  AudioOutputSpan open_;  // what the output plays from position_ on
  std::vector<AudioOutputSpan> played_;
};
