#pragma once
// A file that a recording writes 16-bit interleaved samples into, block by block, so that
// readers see it grow; finish() completes its header. One thread at a time; owned by its
// recording.
#include <cstdint>
#include <memory>
#include <string>

class RecordingFileWriter {
 public:
  enum class Kind { WAV, CAF, AAC };
  virtual ~RecordingFileWriter() = default;
  // Empty when the file cannot be created or the encoder refuses the format.
  static std::unique_ptr<RecordingFileWriter> create(Kind kind, const std::string& path, int sampleRate, int channels);

  virtual bool write(const int16_t* samples, size_t frames) = 0;
  virtual bool finish() = 0;
};
