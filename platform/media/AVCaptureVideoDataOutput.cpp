/*
 * Passes frames from the session to the delegate on its queue, dropping late ones if asked. A
 * frame without a live delegate or a queue is dropped before it can mark the output busy.
 */
#include "platform/media/AVCaptureVideoDataOutput.h"

#include "platform/foundation/DispatchQueue.h"

void AVCaptureVideoDataOutput::setSampleBufferDelegate(
    std::weak_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate, std::shared_ptr<DispatchQueue> queue) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
  queue_ = std::move(queue);
}

void AVCaptureVideoDataOutput::deliver(std::shared_ptr<const CVPixelBuffer> frame) {
  std::shared_ptr<DispatchQueue> queue;
  {
    std::lock_guard lock(mutex_);
    if (delegate_.expired() || !queue_) return;
    queue = queue_;
  }
  // The flag is set before queueing, so a frame still waiting also counts as work.
  if (discardsLate_ && inWork_.exchange(true)) return;
  auto self = std::static_pointer_cast<AVCaptureVideoDataOutput>(shared_from_this());
  queue->async([self, frame = std::move(frame)] {
    std::shared_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate;
    {
      std::lock_guard lock(self->mutex_);
      // Looked up again because the delegate may have changed or gone since queueing.
      delegate = self->delegate_.lock();
    }
    CMSampleBuffer sample;
    sample.imageBuffer = frame;
    if (delegate) delegate->captureOutput(*self, sample, *self->connection_);
    self->inWork_ = false;
  });
}
