#pragma once
// The video editor's player: plays a source video through an editable composition (its
// video as track 100, its own sound as track 200, added audio files looped under it on
// further tracks) so that sound can be added, the own sound muted through the mix without
// a new item, the rate changed from 0.5 to 2, and the position followed, sought and
// scrubbed. It reports to one delegate and draws nothing itself. Main thread only; owned
// by its view (std::shared_ptr), the delegate held weakly.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/media/CMTime.h"
#include "platform/runtime/NSObject.h"

class AVAsset;
class AVMutableComposition;
class AVPlayer;
class AVPlayerItem;
class HXVideoPlayerDelegate;
class UISlider;
struct AVMutableAudioMix;

inline constexpr int64_t HXVideoPlayerVideoTrackID = 100;
// Marks the source's own sound everywhere.
inline constexpr int64_t HXVideoPlayerOriginalSoundTrackID = 200;
inline constexpr const char* HXVideoPlayerErrorDomain = "StitchedStreamPlayer";

class HXVideoPlayer : public NSObject {
 public:
  static std::shared_ptr<HXVideoPlayer> init() { return std::make_shared<HXVideoPlayer>(); }
  // Size zero, rate 1.0, the time-domain pitch algorithm; no asset and no player yet.
  HXVideoPlayer();
  ~HXVideoPlayer() override;

  const std::string& URL() const { return url_; }
  void setURL(const std::string& url);
  // Reading answers the current composition.
  std::shared_ptr<AVAsset> asset() const;
  void setAsset(const std::shared_ptr<AVAsset>& asset);
  std::shared_ptr<HXVideoPlayerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXVideoPlayerDelegate>& delegate) { delegate_ = delegate; }
  const std::vector<std::string>& audioUrls() const { return audioUrls_; }
  void setAudioUrls(const std::vector<std::string>& urls);
  CGSize size() const { return size_; }
  double totalDuration() const { return totalDuration_; }
  double duration() const { return duration_; }
  bool muteOriginalSound() const { return muteOriginalSound_; }
  void setMuteOriginalSound(bool mute);
  float rate() const { return rate_; }
  // Accepted from 0.5 to 2.0; anything else is ignored.
  void setRate(float rate);
  const std::string& audioTimePitchAlgorithm() const { return pitchAlgorithm_; }
  void setAudioTimePitchAlgorithm(std::string algorithm) { pitchAlgorithm_ = std::move(algorithm); }

  const std::shared_ptr<AVMutableComposition>& composition() const { return composition_; }
  void setComposition(const std::shared_ptr<AVMutableComposition>& composition);
  const std::shared_ptr<AVMutableAudioMix>& audioMix() const { return audioMix_; }
  const std::shared_ptr<AVPlayer>& player() const { return player_; }
  const std::shared_ptr<AVPlayerItem>& playerItem() const { return playerItem_; }
  // The composition of the fixed layout for an asset; a mix for track 200 when it has sound.
  std::shared_ptr<AVMutableComposition> createAVMutableComposition(const std::shared_ptr<AVAsset>& asset);

  void play();
  void pause();
  // All sound of the player, the own and the added.
  void mute(bool muted);
  void resetDisplay();
  void seekToTime(double seconds);
  void beginScrubbing();
  void scrub(const UISlider& slider);
  void endScrubbing();
  bool isScrubbing() const { return restoreAfterScrubbingRate_ != 0; }
  bool isPlaying() const;
  // (Re)installs the periodic observer; pushes the position to the delegate.
  void initScrubberTimer();
  void syncScrubber();
  // The periodic observer's interval in seconds (0 when none is installed).
  double scrubberInterval() const { return scrubberInterval_; }

 private:
  void prepareToPlayAsset(const std::shared_ptr<AVMutableComposition>& composition);
  void observeItem();
  void itemStatusChanged();
  void reachedEnd();
  void failed(const NSError& error);
  void removePlayerTimeObserver();
  std::shared_ptr<UISlider> delegateSlider();

  // main thread only
  std::string url_;
  std::weak_ptr<HXVideoPlayerDelegate> delegate_;
  std::vector<std::string> audioUrls_;
  CGSize size_;
  double totalDuration_ = 0, duration_ = 0;
  bool muteOriginalSound_ = false;
  float rate_ = 1.0f;
  std::string pitchAlgorithm_;
  std::shared_ptr<AVMutableComposition> composition_;
  std::shared_ptr<AVMutableAudioMix> audioMix_;
  std::shared_ptr<AVPlayer> player_;
  std::shared_ptr<AVPlayerItem> playerItem_;
  std::shared_ptr<void> timeObserver_;
  double scrubberInterval_ = 0;
  float restoreAfterScrubbingRate_ = 0;
  bool seekToZeroBeforePlay_ = false;
  bool isSeeking_ = false;
  uint64_t preparing_ = 0;  // a later composition replaces a load still running
};
