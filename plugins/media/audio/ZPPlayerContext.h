#pragma once
// One page player of the audio feature: its media player, options, listeners and state,
// and its now-playing information and remote-command targets. Main thread only. Owned by
// the plugin's player table; its blocks and command targets hold it weakly.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/MPRemoteCommand.h"
#include "platform/runtime/NSObject.h"

class AVPlayer;
struct MPNowPlayingInfo;
class ZPAudio;
class ZPPlayerItemInfo;

class ZPPlayerContext : public NSObject {
 public:
  ~ZPPlayerContext() override;

  // Listeners: event name -> callback id; made on first use.
  std::map<std::string, std::string>& m_listenerList();

  // Plays at `playbackRate` (applied 0.1 s later), first going to `startTime` when set.
  void play();
  // The loaded part reaches back to at least 3 seconds before the current time.
  bool isCacheFinish() const;
  void setPlaybackRate(double rate);

  // The delegate observes the current item's state and its end; removing pauses the player
  // and clears its item. Null in removePlayerObservers means the delegate.
  void addPlayerObservers();
  void removePlayerObservers();
  void removePlayerObservers(const void* observer);

  // ---- now-playing information and remote commands ----
  void setPlayingCenterInfoDelay(double delay, bool newInfo);
  void setPlayingCenterInfoWithRate(double rate);
  void setPlayingCenterInfoWithRate(double rate, double delay);
  void configRemoteCommandCenterWithPlayerContext();
  void clearPlayingCenterInfo();
  MPRemoteCommandHandlerStatus remoteCommandPlay(const MPRemoteCommandEvent& event);
  MPRemoteCommandHandlerStatus remoteCommandPause(const MPRemoteCommandEvent& event);
  MPRemoteCommandHandlerStatus remoteCommandNextTrack(const MPRemoteCommandEvent& event);
  MPRemoteCommandHandlerStatus remoteCommandPreviousTrack(const MPRemoteCommandEvent& event);
  MPRemoteCommandHandlerStatus remoteCommandTogglePlayPause(const MPRemoteCommandEvent& event);

  std::string playPath;
  std::shared_ptr<AVPlayer> player;
  std::weak_ptr<ZPAudio> delegate;
  std::string jsCallbackId;
  std::shared_ptr<ZPPlayerItemInfo> itemInfo;
  bool ready = false;
  bool isDiscard = false;
  bool isNeedPlay = false;
  bool playing = false;
  bool autoplay = false, loop = false, backgroundControl = false;
  bool hasRemoteCommandCenter = false;
  int32_t loadError = 0;
  int64_t startTime = 0;
  double buffered = 0;
  double playbackRate = 1;
  std::string lastEvent;  // the last event sent for this player

 private:
  void applyNowPlaying(MPNowPlayingInfo info, double rate, double duration, double elapsed);
  void removeRemoteCommandTargets();

  std::optional<std::map<std::string, std::string>> listeners_;
  const void* observedItem_ = nullptr;  // the item the delegate's observers are on
};
