#pragma once
// Hands a video writer input pixel buffers at given times, and gives out buffers of the
// attributes' format and size to draw frames into. Used by the input's feeding thread.
#include <memory>

#include "platform/media/AVOutputSettings.h"
#include "platform/media/CMTime.h"
#include "platform/graphics/CVPixelBuffer.h"

class AVAssetWriterInput;
class CVPixelBufferPool;

class AVAssetWriterInputPixelBufferAdaptor {
 public:
  static std::shared_ptr<AVAssetWriterInputPixelBufferAdaptor> assetWriterInputPixelBufferAdaptorWithAssetWriterInput(
      std::shared_ptr<AVAssetWriterInput> input, const AVPixelBufferAttributes& attributes);
  AVAssetWriterInputPixelBufferAdaptor(std::shared_ptr<AVAssetWriterInput> input, const AVPixelBufferAttributes& attributes);
  ~AVAssetWriterInputPixelBufferAdaptor();

  const std::shared_ptr<AVAssetWriterInput>& assetWriterInput() const { return input_; }
  // Buffers of the attributes' format (BGRA when none) and size; null while the input is
  // not writing or the attributes give no size.
  std::shared_ptr<CVPixelBufferPool> pixelBufferPool();
  bool appendPixelBuffer(const std::shared_ptr<const CVPixelBuffer>& buffer, const CMTime& presentationTime);

 private:
  const std::shared_ptr<AVAssetWriterInput> input_;
  const AVPixelBufferAttributes attributes_;
  std::shared_ptr<CVPixelBufferPool> pool_;
};
