#pragma once
// Holds the one video sample buffer waiting for the next render; setting another releases
// the one held. Main thread only.
#include <memory>

struct CMSampleBuffer;

class HXSampleBufferHolder {
 public:
  static std::shared_ptr<HXSampleBufferHolder> sampleBufferHolderWithSampleBuffer(std::shared_ptr<const CMSampleBuffer> buffer) {
    auto holder = std::make_shared<HXSampleBufferHolder>();
    holder->setSampleBuffer(std::move(buffer));
    return holder;
  }
  const std::shared_ptr<const CMSampleBuffer>& sampleBuffer() const { return sampleBuffer_; }
  void setSampleBuffer(std::shared_ptr<const CMSampleBuffer> buffer) { sampleBuffer_ = std::move(buffer); }

 private:
  std::shared_ptr<const CMSampleBuffer> sampleBuffer_;
};
