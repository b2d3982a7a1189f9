#pragma once
// One media sample as readers, writers and capture outputs hand it on: a video frame (a
// pixel buffer) or a run of audio frames (16-bit interleaved PCM), with its presentation
// time and duration. Immutable once made; any thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CVPixelBuffer.h"
#include "platform/media/CMTime.h"

struct CMSampleBuffer {
  std::shared_ptr<const CVPixelBuffer> imageBuffer;  // video
  CMTime presentationTimeStamp = kCMTimeInvalid;
  CMTime duration = kCMTimeInvalid;
  // audio: frames of `channels` interleaved samples at `sampleRate`
  int sampleRate = 0, channels = 0;
  std::vector<int16_t> pcm;

  int64_t numSamples() const { return imageBuffer ? 1 : (channels > 0 ? static_cast<int64_t>(pcm.size()) / channels : 0); }
};

inline std::shared_ptr<const CVPixelBuffer> CMSampleBufferGetImageBuffer(const CMSampleBuffer& buffer) {
  return buffer.imageBuffer;
}
inline CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBuffer& buffer) {
  return buffer.presentationTimeStamp;
}
inline CMTime CMSampleBufferGetDuration(const CMSampleBuffer& buffer) { return buffer.duration; }
inline int64_t CMSampleBufferGetNumSamples(const CMSampleBuffer& buffer) { return buffer.numSamples(); }
