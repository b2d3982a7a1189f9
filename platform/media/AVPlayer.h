#pragma once
// The media player: plays its current item at its rate on the hand-driven clock, so its
// current time moves as the clock advances (and stops at the item's end, where it posts
// AVPlayerItemDidPlayToEndTimeNotification with the item and pauses). Time stands still
// until the item is ready. Main thread only. Owned by whoever made it (std::shared_ptr).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/media/AVPlayerItem.h"

enum class AVPlayerStatus : int64_t { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class AVPlayer : public NSObject {
 public:
  static std::shared_ptr<AVPlayer> player() { return std::make_shared<AVPlayer>(); }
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
  void setVolume(float volume) { volume_ = volume; }
  bool automaticallyWaitsToMinimizeStalling() const { return waitsToMinimizeStalling_; }
  void setAutomaticallyWaitsToMinimizeStalling(bool waits) { waitsToMinimizeStalling_ = waits; }

  // Seconds into the current item.
  double currentTime() const;
  // Moves to `seconds` (clamped to the item); the completion runs later on the main queue
  // with whether the seek finished (false when a later seek replaced it).
  void seekToTime(double seconds, std::function<void(bool finished)> completion = {});

 private:
  bool advancing() const;
  void reanchor();
  void scheduleEnd();
  void reachedEnd(uint64_t generation);

  // main thread only
  std::shared_ptr<AVPlayerItem> item_;
  double rate_ = 0;
  float volume_ = 1;
  bool waitsToMinimizeStalling_ = true;
  double position_ = 0;  // seconds into the item at anchor_
  double anchor_ = 0;    // clock time of position_
  uint64_t generation_ = 0;  // ends scheduled for an earlier timeline are dropped
  uint64_t seeks_ = 0;       // a later seek replaces an earlier one
};
