#pragma once
// Encodes a growing linear-PCM CAF file (samples from byte 4096) to MP3 while it is being
// recorded, in blocks of 8192 frames, and finishes when told the recording stopped. One
// object per recording, so each has its own finish state. run() blocks: call it on a global
// queue; the other operations may be called from any thread.
#include <atomic>
#include <memory>
#include <string>

#include "platform/foundation/DispatchSemaphore.h"

class Mp3RecordingEncoder {
 public:
  static constexpr long kHeaderBytes = 4096;
  static constexpr int kBlockFrames = 8192;

  Mp3RecordingEncoder(std::string pcmPath, std::string mp3Path, int sampleRate, int channels);

  void run();
  // The recording has stopped: what remains is encoded and the file closed.
  void recordingStopped();
  // Blocks until run() has finished; true when the MP3 file is whole.
  bool waitUntilFinished();
  bool isFinished() const { return finished_; }
  bool succeeded() const { return succeeded_; }

 private:
  void finish(bool ok);

  // set in the constructor
  const std::string pcmPath_, mp3Path_;
  const int sampleRate_, channels_;
  // any thread
  std::atomic<bool> stopped_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> succeeded_{false};
  DispatchSemaphore wake_;
  DispatchSemaphore done_;
};
