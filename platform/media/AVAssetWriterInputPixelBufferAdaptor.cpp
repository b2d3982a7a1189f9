/*
 * Wraps pixel buffers and their times as samples for a writer input, and keeps one pool of buffers
 * to draw frames into. The pool is created on the first request that finds the input ready, then
 * reused. Nothing here locks, so calls must come from one thread at a time.
 */
#include "platform/media/AVAssetWriterInputPixelBufferAdaptor.h"

#include "platform/media/AVAssetWriterInput.h"
#include "platform/media/CVPixelBufferPool.h"

std::shared_ptr<AVAssetWriterInputPixelBufferAdaptor>
AVAssetWriterInputPixelBufferAdaptor::assetWriterInputPixelBufferAdaptorWithAssetWriterInput(
    std::shared_ptr<AVAssetWriterInput> input, const AVPixelBufferAttributes& attributes) {
  return std::make_shared<AVAssetWriterInputPixelBufferAdaptor>(std::move(input), attributes);
}

AVAssetWriterInputPixelBufferAdaptor::AVAssetWriterInputPixelBufferAdaptor(std::shared_ptr<AVAssetWriterInput> input,
                                                                           const AVPixelBufferAttributes& attributes)
    : input_(std::move(input)), attributes_(attributes) {}

AVAssetWriterInputPixelBufferAdaptor::~AVAssetWriterInputPixelBufferAdaptor() = default;

std::shared_ptr<CVPixelBufferPool> AVAssetWriterInputPixelBufferAdaptor::pixelBufferPool() {
  // Returns the pool as it stands: null before the first creation, but the existing pool later,
  // even when the input is waiting or finished. A non-null answer therefore does not prove
  // readiness.
  if (!input_ || !input_->isReadyForMoreMediaData() || attributes_.width <= 0 || attributes_.height <= 0) return pool_;
  if (!pool_)
    pool_ = std::make_shared<CVPixelBufferPool>(attributes_.width, attributes_.height,
                                                attributes_.pixelFormatType ? attributes_.pixelFormatType
                                                                            : kCVPixelFormatType_32BGRA);
  return pool_;
}

bool AVAssetWriterInputPixelBufferAdaptor::appendPixelBuffer(const std::shared_ptr<const CVPixelBuffer>& buffer,
                                                             const CMTime& presentationTime) {
  // False here means nothing was sent; otherwise the result is the input's own.
  if (!input_ || !buffer) return false;
  CMSampleBuffer sample;
  sample.imageBuffer = buffer;
  sample.presentationTimeStamp = presentationTime;
  return input_->appendSampleBuffer(sample);
}
