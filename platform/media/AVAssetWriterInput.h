#pragma once
// One track of a writer's file: video frames encoded with the video settings, or PCM sound
// encoded with the audio settings. Fed by one thread at a time; its writer owns it.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/media/AVOutputSettings.h"
#include "platform/media/CMSampleBuffer.h"
#include "platform/media/MediaInterleaving.h"

class AVAssetWriter;
class DispatchQueue;
class MediaEncoder;
struct AVFormatContext;

class AVAssetWriterInput : public std::enable_shared_from_this<AVAssetWriterInput> {
 public:
  static std::shared_ptr<AVAssetWriterInput> assetWriterInputWithVideoSettings(const AVVideoSettings& settings);
  static std::shared_ptr<AVAssetWriterInput> assetWriterInputWithAudioSettings(const AVAudioSettings& settings);
  AVAssetWriterInput(std::string mediaType, std::optional<AVVideoSettings> video, std::optional<AVAudioSettings> audio);
  ~AVAssetWriterInput();

  const std::string& mediaType() const { return mediaType_; }
  const std::optional<AVVideoSettings>& videoSettings() const { return videoSettings_; }
  const std::optional<AVAudioSettings>& audioSettings() const { return audioSettings_; }
  // Encoding is never paced here; kept for the platform's sake.
  bool expectsMediaDataInRealTime() const { return expectsMediaDataInRealTime_; }
  void setExpectsMediaDataInRealTime(bool realTime) { expectsMediaDataInRealTime_ = realTime; }

  // While the writer writes, the input is not finished and it is not too far ahead of the
  // writer's other inputs (see AVAssetWriter).
  bool isReadyForMoreMediaData() const;
  // Runs the block on the queue while the input is ready, one turn of the queue at a time,
  // until it marks the input finished; an input that waits for the others gets its next turn
  // when they have caught up. Once more when the writer stops first, so the block sees that
  // the input is no longer ready.
  void requestMediaDataWhenReadyOnQueue(const std::shared_ptr<DispatchQueue>& queue, std::function<void()> block);
  // Encodes a sample (its time relative to the session's start); false when the input is not
  // ready or encoding fails (the writer has then failed).
  bool appendSampleBuffer(const CMSampleBuffer& sample);
  // No more samples: the encoder is drained into the file.
  void markAsFinished();
  bool isFinished() const;

 private:
  friend class AVAssetWriter;
  struct Request;
  // For the writer: the encoder for this input, opened as writing starts.
  std::optional<NSError> open(AVFormatContext& output);
  bool canEncode() const;
  // For a request that found the input not ready: whether it waits for the other inputs
  // (`wake` then runs when they have caught up), may go on now, or never gets another turn.
  MediaInterleaving::Turn turnAfterOthers(std::function<void()> wake);

  // set in the constructor
  const std::string mediaType_;
  const std::optional<AVVideoSettings> videoSettings_;
  const std::optional<AVAudioSettings> audioSettings_;
  bool expectsMediaDataInRealTime_ = false;
  std::weak_ptr<AVAssetWriter> writer_;  // set when added
  size_t lane_ = 0;                      // its place in the writer's interleaving, set when added
  // guarded by mutex_: the encoder is fed by one thread at a time, the flags read by any
  mutable std::mutex mutex_;
  std::unique_ptr<MediaEncoder> encoder_;
  bool finished_ = false;
};
