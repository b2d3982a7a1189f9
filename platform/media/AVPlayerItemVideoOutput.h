#pragma once
// Pulls the pictures of a player item's first video track as pixel buffers at item times:
// the picture on screen at a time, decoded forward from the item's position (a jump back
// or far ahead starts a new decode there). Its pull delegate hears, on the delegate's
// queue, when pictures start to change again after it asked to be told. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/graphics/CVPixelBuffer.h"
#include "platform/media/CMTime.h"
#include "platform/runtime/NSObject.h"

class AVPlayerItem;
class AVPlayerItemVideoOutput;
class DispatchQueue;
class TrackFrameCursor;

class AVPlayerItemOutputPullDelegate {
 public:
  virtual ~AVPlayerItemOutputPullDelegate() = default;
  virtual void outputMediaDataWillChange(AVPlayerItemVideoOutput&) {}
};

class AVPlayerItemVideoOutput : public NSObject {
 public:
  // Buffers of `pixelFormat` (BGRA or one of the 4:2:0 formats) and, when given, of `size`:
  // the coded picture scaled as it is decoded, as the platform's width and height attributes.
  static std::shared_ptr<AVPlayerItemVideoOutput> initWithPixelBufferAttributes(uint32_t pixelFormat,
                                                                                CVPixelBufferSize size = {});
  explicit AVPlayerItemVideoOutput(uint32_t pixelFormat, CVPixelBufferSize size = {});
  ~AVPlayerItemVideoOutput() override;

  uint32_t pixelFormat() const { return pixelFormat_; }
  const CVPixelBufferSize& pixelBufferSize() const { return size_; }
  std::shared_ptr<AVPlayerItemOutputPullDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<DispatchQueue>& delegateQueue() const { return delegateQueue_; }
  // Held weakly; a null queue delivers on the main queue.
  void setDelegate(const std::shared_ptr<AVPlayerItemOutputPullDelegate>& delegate, std::shared_ptr<DispatchQueue> queue);
  bool suppressesPlayerRendering() const { return suppressesPlayerRendering_; }
  void setSuppressesPlayerRendering(bool suppresses) { suppressesPlayerRendering_ = suppresses; }
  // The item this output is added to (null when none).
  std::shared_ptr<AVPlayerItem> item() const { return item_.lock(); }

  // The delegate is told once, `interval` seconds ahead, when the item's time next moves.
  void requestNotificationOfMediaDataChangeWithAdvanceInterval(double interval);
  // The item's time at a clock time; invalid when the output is on no item.
  CMTime itemTimeForHostTime(double hostTime) const;
  // Whether the picture on screen at `itemTime` is not the one copied last.
  bool hasNewPixelBufferForItemTime(const CMTime& itemTime);
  // The picture on screen at `itemTime`, with its own time; null when there is none.
  std::shared_ptr<CVPixelBuffer> copyPixelBufferForItemTime(const CMTime& itemTime, CMTime* displayTime = nullptr);

 private:
  friend class AVPlayerItem;
  void attach(std::weak_ptr<AVPlayerItem> item);
  void timebaseChanged();
  // The cursor moved to the picture on screen at the time; false without one.
  bool seekCursor(const CMTime& itemTime);

  const uint32_t pixelFormat_;
  const CVPixelBufferSize size_;
  std::weak_ptr<AVPlayerItemOutputPullDelegate> delegate_;
  std::shared_ptr<DispatchQueue> delegateQueue_;
  bool suppressesPlayerRendering_ = false;
  std::weak_ptr<AVPlayerItem> item_;
  bool notificationRequested_ = false;
  std::unique_ptr<TrackFrameCursor> cursor_;
  CMTime cursorTime_ = kCMTimeInvalid;  // where the cursor was last moved to
  CMTime copiedTime_ = kCMTimeInvalid;  // the picture handed out last
};
